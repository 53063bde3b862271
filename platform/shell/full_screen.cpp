// SHFullScreen: the task bar and the input-panel button are shown or hidden
// for the whole device; the window only has to exist.
#include "platform/core/api_boundary.h"
#include "platform/shell/shell_windows.h"
#include "platform/win32.h"

namespace {

// Hiding wins when both flags of a pair are given. Showing never takes the
// activation from the caller.
void apply(HWND window, DWORD state, DWORD show_flag, DWORD hide_flag)
{
  if (!window)
    return;
  if (state & hide_flag)
    ShowWindow(window, SW_HIDE);
  else if (state & show_flag)
    ShowWindow(window, SW_SHOWNA);
}

}

BOOL SHFullScreen(HWND window, DWORD state)
try {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  apply(shell::task_bar_window(), state, SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR);
  apply(shell::input_panel_button_window(), state, SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
