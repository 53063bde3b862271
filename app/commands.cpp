#include "app/commands.h"

#include "app/app_state.h"
#include "app/startup.h"
#include "commands/about.h"
#include "commands/capture.h"
#include "res/resource.h"
#include "settings/options_sheet.h"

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
  case IDM_ABOUT:
    AppState.dialogOpen = 1;
    LeaveFullScreen();
    ShowAbout();
    EnterFullScreen();
    return 0;
  case IDM_OPTIONS:
    AppState.dialogOpen = 1;
    LeaveFullScreen();
    ShowOptionsSheet();
    EnterFullScreen();
    return 0;
  case IDM_CAPTURE:
    // The save dialog opens over the full-screen window.
    AppState.dialogOpen = 1;
    CaptureToFile();
    return 0;
  default:
    return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  }
}
