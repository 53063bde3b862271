/*
 * Keeps at most one recorded drop-down window and drives it through the callbacks of a row-list
 * table, one row per entry. Opening stores the window in a function-local static, which the
 * starter shares; closing clears it again. A tapped row closes the menu first and then calls the
 * entry's function pointer: one calls the installed starter, the other launches the help viewer as
 * a process.
 */
#include "platform/shell/start_menu.h"

#include "platform/controls/row_list.h"
#include "platform/shell/layout.h"
#include "platform/user/input.h"

#include <array>
#include <string>

namespace shell {
namespace {

void start_program();
void start_help();

struct Entry {
  const WCHAR* name;
  void (*start)();
};

constexpr std::array<Entry, 2> ENTRIES { {
    { u"Vitrelo", start_program },
    { u"Vitrelo Help", start_help },
} };

struct StartMenu {
  HWND window { nullptr };
  std::function<void()> starter;
};

constexpr const WCHAR* START_MENU_CLASS = u"ShellStartMenu";
constexpr int SHELL_PROCESS = 0;
// One row an entry, inside the list's frame.
constexpr int MENU_WIDTH = 120;
constexpr int ENTRY_HEIGHT = 22;

StartMenu& menu()
{
  static StartMenu instance;
  return instance;
}

void start_program()
{
  if (menu().starter)
    menu().starter();
}

// The help viewer on the program's page, as the program itself opens it.
void start_help()
{
  std::u16string command_line = u"file:Vitrelo.htm";
  PROCESS_INFORMATION process {};
  if (CreateProcessW(u"\\Windows\\PegHelp.exe", command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
          nullptr, &process)) {
    // A successful CreateProcessW leaves both handles to the caller. Closing them does not end the
    // viewer.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

RECT entry_client_rect(int entry)
{
  // Entry 1 starts 22 pixels below entry 0, whose top is the frame's width.
  int top = controls::ROW_LIST_FRAME + entry * ENTRY_HEIGHT;
  return RECT { controls::ROW_LIST_FRAME, top, MENU_WIDTH - controls::ROW_LIST_FRAME, top + ENTRY_HEIGHT };
}

// A tap on an entry closes the menu and starts the entry's program; a tap
// outside the entries closes it and goes no further. The lift that ends the
// tap which opened it only ends that tap.
const controls::RowListTable ENTRY_ROWS {
  [](HWND) { return int(ENTRIES.size()); },
  [](HWND, int) { return ENTRY_HEIGHT; },
  nullptr,
  nullptr,
  [](HWND, HDC dc, int entry, const RECT& rect, bool pressed) {
    controls::paint_text_row(dc, rect, pressed, { .text = ENTRIES[size_t(entry)].name, .left = 8 });
  },
  [](HWND, int entry) {
    // Closed first, so the entry's function runs with no menu recorded. A negative index must not
    // reach ENTRIES.
    close_start_menu();
    if (entry >= 0)
      ENTRIES[size_t(entry)].start();
  },
  [](HWND) { close_start_menu(); },
};

}

void set_program_starter(std::function<void()> start) { menu().starter = std::move(start); }

bool on_start_button(int x, int y) { return x >= 0 && x < START_BUTTON_WIDTH && y >= 0 && y < TASK_BAR_HEIGHT; }

// A recorded handle whose window is gone reads as closed.
HWND start_menu_window() { return IsWindow(menu().window) ? menu().window : nullptr; }

void open_start_menu()
{
  if (start_menu_window()) {
    close_start_menu();
    return;
  }
  // The process is switched for the creation alone, and put back before the null check, so a
  // failed creation restores it too.
  int previous_process = user::current_process();
  user::set_current_process(SHELL_PROCESS);
  int height = 2 * controls::ROW_LIST_FRAME + int(ENTRIES.size()) * ENTRY_HEIGHT;
  HWND window = controls::create_drop_down(START_MENU_CLASS, ENTRY_ROWS, controls::RowListBehaviour {}, nullptr,
      { 0, TASK_BAR_HEIGHT, MENU_WIDTH, TASK_BAR_HEIGHT + height });
  user::set_current_process(previous_process);
  if (!window)
    return;
  menu().window = window;
  controls::drop_down(window, false);
}

void close_start_menu()
{
  HWND window = start_menu_window();
  // Cleared before the window closes, so a nested call meanwhile finds no menu and does nothing.
  menu().window = nullptr;
  if (window)
    controls::close_drop_down(window);
}

RECT start_menu_entry_rect(int entry)
{
  RECT rect = entry_client_rect(entry);
  // The window's left edge is at 0, so only y needs shifting.
  rect.top += TASK_BAR_HEIGHT;
  rect.bottom += TASK_BAR_HEIGHT;
  return rect;
}

}
