/*
 * Turns stylus and key messages into lens positions and decides when the run ends. With
 * tap-and-hold off, a touch shows the lens, moves drag it and lifting the stylus quits. With it
 * on, lifting changes nothing: the arrow keys step an anchor that a touch sets, and the return key
 * or a held touch quits. The handlers drop their input once the exit flag is set.
 */
#include "app/interaction.h"

#include "app/app_state.h"
#include "app/startup.h"
#include "lens/drawing.h"
#include "lens/lens_state.h"
#include "settings/settings.h"

#include <algorithm>

namespace {

// Run at the end of a touch and of a key press that do not end the run.
void FullScreenSteps()
{
  EnterFullScreen();
  if (AppState.menuBar)
    ShowWindow(AppState.menuBar, SW_HIDE);
  if (AppState.inputPanelButton)
    ShowWindow(AppState.inputPanelButton, SW_HIDE);
}

void EndRun()
{
  LensState.stylusDown = 0;
  QuitLens();
}

// SHRecognizeGesture keeps control until it can tell a held stylus from a tap or a drag;
// SHRG_RETURNCMD makes it report the hold through its return value.
bool GestureRecognised(HWND window, POINT point)
{
  SHRGINFO request {};
  request.cbSize = sizeof(request);
  request.hwndClient = window;
  request.ptDown = point;
  request.dwFlags = SHRG_RETURNCMD;
  return SHRecognizeGesture(&request) == GN_CONTEXTMENU;
}

// Keys other than the arrows leave the anchor where it is, so OnKeyDown just redraws the lens
// there.
POINT SteppedKeyAnchor(WPARAM key)
{
  POINT anchor { LensState.keyX, LensState.keyY };
  switch (key) {
  case VK_LEFT:
    anchor.x -= KEY_STEP;
    break;
  case VK_UP:
    anchor.y -= KEY_STEP;
    break;
  case VK_RIGHT:
    anchor.x += KEY_STEP;
    break;
  case VK_DOWN:
    anchor.y += KEY_STEP;
    break;
  default:
    break;
  }
  // A step past the left or top edge stops at the edge: from x = 3, VK_LEFT gives -2, which
  // becomes 0.
  anchor.x = std::clamp<LONG>(anchor.x, 0, LensState.screenWidth);
  anchor.y = std::clamp<LONG>(anchor.y, 0, LensState.screenHeight);
  return anchor;
}

}

void OnStylusDown(HWND window, POINT point)
{
  if (AppState.exiting)
    return;
  LensState.stylusDown = 1;
  LensState.keyX = point.x;
  LensState.keyY = point.y;
  if (!LensSettings.tapAndHold) {
    UpdateLens(point.x, point.y, 1);
  } else {
    UpdateLens(point.x, point.y, 0);
    bool recognised = GestureRecognised(window, point);
    // A deactivation while the shell waited for the gesture has ended the run.
    if (AppState.exiting)
      return;
    if (recognised) {
      EndRun();
      return;
    }
  }
  FullScreenSteps();
}

void OnStylusMove(POINT point)
{
  if (AppState.exiting || !LensState.stylusDown)
    return;
  UpdateLens(point.x, point.y, 0);
}

void OnStylusUp()
{
  if (AppState.exiting || LensSettings.tapAndHold)
    return;
  EndRun();
}

void OnKeyDown(WPARAM key)
{
  if (AppState.exiting || !LensSettings.tapAndHold)
    return;
  UpdateLens(LensState.keyX, LensState.keyY, 0);
  if (key == VK_RETURN) {
    EndRun();
    return;
  }
  POINT anchor = SteppedKeyAnchor(key);
  LensState.keyX = anchor.x;
  LensState.keyY = anchor.y;
  UpdateLens(anchor.x, anchor.y, 0);
  FullScreenSteps();
}
