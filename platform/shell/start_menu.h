// The task bar's Start menu: a tap on the Start flag opens a pop-up below
// it listing the device's programs, Vitrelo and its help. A tap on an entry
// starts that program; a tap anywhere else closes the menu.
#pragma once

#include "platform/win32.h"

#include <functional>

namespace shell {

// Where a tap opens the menu, in the task bar's coordinates: the flag and
// the word after it.
constexpr int START_BUTTON_WIDTH = 60;

// Starts the device's program (Vitrelo). The program runs in the process of
// the tool that drives the device, so the tool installs this; the shell
// calls it from the menu's window procedure, and the tool starts the
// program once that returns. Without one, the entry does nothing.
void set_program_starter(std::function<void()> start);

bool on_start_button(int x, int y);

// Opens the menu (made as the shell's process) and captures the stylus, so
// that the next tap is the menu's wherever it lands; open already: closes it.
void open_start_menu();
void close_start_menu();

// The menu's window while it is open, else none.
HWND start_menu_window();

// Entry 0 (Vitrelo) and 1 (its help) in screen coordinates.
RECT start_menu_entry_rect(int entry);

}
