#include "app/commands.h"

namespace {

// End the program: the deactivation runs the exit steps unless a dialog of
// ours is open, and the close destroys the window, whose WM_DESTROY runs
// them (again). Both are sent, so the whole exit happens here.
void EndProgram(HWND window)
{
  SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  SendMessageW(window, WM_CLOSE, 0, 0);
}

}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
  switch (LOWORD(wParam)) {
  case IDOK:
    EndProgram(window);
    return 0;
  default:
    return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  }
}
