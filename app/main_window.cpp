/*
 * Routes the main window's messages to their handlers and ties the window's life to that of the
 * lens. Creation makes the menu bar and looks up the shell's windows; painting enters full-screen
 * mode and draws the snapshot with the lens on top. Deactivation and destruction both run exit
 * steps, which set the flag that painting checks.
 */
#include "app/main_window.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/interaction.h"
#include "app/menu_bar.h"
#include "app/startup.h"
#include "commands/help.h"
#include "lens/drawing.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"

namespace {

void OnCreate(HWND window)
{
  AppState.menuBar = CreateMenuBar(window);
  FindShellWindows();
  LensState.keyX = 0;
  LensState.keyY = 0;
}

void OnPaint(HWND window)
{
  PAINTSTRUCT paint {};
  // Called while exiting as well: it validates the update region, and without that WM_PAINT would
  // keep coming.
  HDC dc = BeginPaint(window, &paint);
  if (!AppState.exiting) {
    EnterFullScreen();
    PaintSnapshot(dc);
    // Hiding the menu bar after the first lens repaints its band.
    RepaintLens(dc);
  }
  EndPaint(window, &paint);
}

void OnActivate(WPARAM wParam)
{
  switch (LOWORD(wParam)) {
  case WA_INACTIVE:
    // The commands set the flag before their dialog takes the activation, so opening one does not
    // quit the program; the activation on return clears it again.
    if (!AppState.dialogOpen)
      QuitLens();
    break;
  case WA_ACTIVE:
  case WA_CLICKACTIVE:
    AppState.dialogOpen = 0;
    break;
  default:
    break;
  }
}

// Not the order of QuitLens.
void OnDestroy()
{
  AppState.exiting = 1;
  ReleaseSnapshot();
  LeaveFullScreen();
  if (AppState.menuBar)
    DestroyWindow(AppState.menuBar);
  PostQuitMessage(0);
}

// The position of a stylus message: two unsigned 16-bit halves.
POINT StylusPoint(LPARAM lParam)
{
  return POINT { LONG(LOWORD(lParam)), LONG(HIWORD(lParam)) };
}

}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_CREATE:
    OnCreate(window);
    return 0;
  case WM_DESTROY:
    OnDestroy();
    return 0;
  case WM_ACTIVATE:
    OnActivate(wParam);
    return 0;
  case WM_PAINT:
    OnPaint(window);
    return 0;
  case WM_COMMAND:
    return OnCommand(window, wParam, lParam);
  case WM_HELP:
    ShowHelp();
    return 0;
  case WM_KEYDOWN:
    OnKeyDown(wParam);
    return 0;
  case WM_MOUSEMOVE:
    OnStylusMove(StylusPoint(lParam));
    return 0;
  case WM_LBUTTONDOWN:
    OnStylusDown(window, StylusPoint(lParam));
    return 0;
  case WM_LBUTTONUP:
    OnStylusUp();
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}
