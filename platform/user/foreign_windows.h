// Top-level windows of other processes, on a display that several
// processes share (the X desktop): FindWindowW finds them there when the
// process has no match of its own, and SetForegroundWindow brings them
// forward. Their handles are tagged values outside the window table, so
// every other call fails on them as on a stale handle.
#pragma once

#include "platform/win32/types.h"

namespace user {

// None when the display has no such window (always, on the headless one).
HWND find_foreign_window(LPCWSTR class_name, LPCWSTR title);
bool is_foreign_window(HWND window);
BOOL activate_foreign_window(HWND window);

}
