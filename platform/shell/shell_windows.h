// The device's shell windows: the home screen at the bottom of the z-order,
// the task bar along the top and the input-panel button at the bottom
// right. Without the shell (DeviceConfig::shell off) only the home screen
// exists, showing the screen image or the test pattern.
#pragma once

#include "platform/win32/types.h"

namespace shell {

// Creates the windows for the running device's configuration, owned by the
// shell (process 0), and paints them.
void create_windows();

// Forgets the windows; the window system destroys them with the device.
void forget_windows();

HWND home_screen_window();
HWND task_bar_window();          // none without the shell
HWND input_panel_button_window(); // none without the shell

// Paints what is invalid in the shell's windows now. The shell is a process
// of its own on the device, so it repaints even while a program is busy in
// a call that does not return to its message loop.
void repaint_windows();

// Invalidates the task bar when device time has reached another minute
// since it was painted, so its clock is repainted.
void refresh_clock();

}
