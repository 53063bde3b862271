// SHRecognizeGesture on the desktop: the rule of the handheld's shell. With
// the stylus (the left mouse button) down at ptDown, the call watches the
// client's mouse messages as they arrive: a lift, or a move more than 5
// pixels away in x or y, ends the wait at once (0) and stays in the queue
// for the program's own loop; smaller moves belong to the gesture and are
// taken. 500 ms of holding still is the gesture (GN_CONTEXTMENU).
#include "platform/win32.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr DWORD HOLD_TIME_MS = 500;
constexpr int HOLD_TOLERANCE = 5;
// The queue is looked at again at least this often while waiting.
constexpr DWORD POLL_MS = 10;

enum class Stylus { StillHeld, Released };

// Mouse positions are 16-bit client coordinates; differences are taken in
// 16 bits, so that negative coordinates compare as they should.
bool within_tolerance(LPARAM lParam, POINT down)
{
  int dx = int16_t(uint16_t(LOWORD(lParam) - uint16_t(down.x)));
  int dy = int16_t(uint16_t(HIWORD(lParam) - uint16_t(down.y)));
  return std::abs(dx) <= HOLD_TOLERANCE && std::abs(dy) <= HOLD_TOLERANCE;
}

Stylus examine_stylus(const SHRGINFO& info)
{
  MSG message {};
  while (PeekMessageW(&message, info.hwndClient, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE)) {
    if (message.message != WM_MOUSEMOVE || !within_tolerance(message.lParam, info.ptDown))
      return Stylus::Released;
    PeekMessageW(&message, info.hwndClient, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
  }
  return Stylus::StillHeld;
}

// Delivers the first queued message when it is for another window; the
// client's own messages wait for its loop.
bool dispatch_other_window_message(HWND client)
{
  MSG message {};
  if (!PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE) || !message.hwnd || message.hwnd == client)
    return false;
  if (!PeekMessageW(&message, message.hwnd, message.message, message.message, PM_REMOVE))
    return false;
  DispatchMessageW(&message);
  return true;
}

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
