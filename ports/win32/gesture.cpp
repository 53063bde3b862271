// SHRecognizeGesture on the desktop: the rule of the handheld's shell. With
// the stylus (the left mouse button) down at ptDown, the call watches the
// client's mouse messages as they arrive: a lift, or a move more than 5
// pixels away in x or y, ends the wait at once (0) and stays in the queue
// for the program's own loop; smaller moves belong to the gesture and are
// taken. 500 ms of holding still is the gesture (GN_CONTEXTMENU).
#include "platform/shell/gesture_rule.h"
#include "platform/win32.h"

#include <algorithm>

namespace {

using gesture::dispatch_other_window_message;
using gesture::examine_stylus;
using gesture::HOLD_TIME_MS;
using gesture::Stylus;

// The queue is looked at again at least this often while waiting.
constexpr DWORD POLL_MS = 10;

DWORD wait_for_gesture(const SHRGINFO& info)
{
  DWORD start = GetTickCount();
  for (;;) {
    if (examine_stylus(info) == Stylus::Released)
      return 0;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= HOLD_TIME_MS)
      return GN_CONTEXTMENU;
    if (!dispatch_other_window_message(info.hwndClient))
      MsgWaitForMultipleObjects(0, NULL, FALSE, std::min(POLL_MS, HOLD_TIME_MS - elapsed), QS_ALLINPUT);
  }
}

}

DWORD WINAPI SHRecognizeGesture(SHRGINFO* info)
{
  if (!info || info->cbSize != sizeof(SHRGINFO) || !IsWindow(info->hwndClient)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The handheld's stylus is the client's until it lifts; on the desktop
  // the mouse is captured for the wait, so a lift anywhere is seen.
  bool captured = GetCapture() == NULL;
  if (captured)
    SetCapture(info->hwndClient);
  DWORD result = wait_for_gesture(*info);
  if (captured && GetCapture() == info->hwndClient)
    ReleaseCapture();
  return result;
}
