// SHRecognizeGesture: tap and hold. The stylus is down at ptDown; the call
// watches the client's stylus messages as they arrive and waits on device
// time until the hold time has passed with the stylus still near ptDown.
// A lift or a move beyond the tolerance ends the wait at once and stays in
// the queue for the program's own loop. Small moves within the tolerance
// are taken from the queue: they belong to the gesture. Meanwhile a ring of
// dots fills in around the touch point; it goes when the wait ends.
#include "platform/core/api_boundary.h"
#include "platform/device/device.h"
#include "platform/shell/gesture_ring.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t HOLD_TIME_MS = 500;
constexpr int HOLD_TOLERANCE = 5; // pixels in x and in y

enum class Stylus { StillHeld, Released };

// Stylus coordinates are 16-bit client coordinates; a difference is taken
// in 16 bits so that wrapped negative coordinates compare as they should.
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

// Delivers the first queued message when it is for another window (a
// repaint of the shell's windows, say); the client's own messages wait for
// its loop. Returns whether one was delivered.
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

POINT screen_point(const SHRGINFO& info)
{
  POINT point = info.ptDown;
  ClientToScreen(info.hwndClient, &point);
  return point;
}

}

DWORD SHRecognizeGesture(SHRGINFO* info)
try {
  if (!info || info->cbSize != sizeof(SHRGINFO) || !IsWindow(info->hwndClient)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  device::Milliseconds start = device::now_ms();
  device::Milliseconds deadline = device::time_after(start, HOLD_TIME_MS);
  shell::GestureRing ring(screen_point(*info));
  for (;;) {
    if (examine_stylus(*info) == Stylus::Released)
      return 0;
    device::Milliseconds now = device::now_ms();
    if (now >= deadline)
      return GN_CONTEXTMENU;
    int dots = shell::ring_dots_after(uint32_t(now - start), HOLD_TIME_MS);
    ring.show(dots);
    device::Milliseconds next_dot = device::time_after(start, shell::ring_dot_time(dots, HOLD_TIME_MS));
    if (!dispatch_other_window_message(info->hwndClient)
        && device::wait_for_input(std::min(next_dot, deadline)) == device::WaitResult::Exhausted)
      return 0;
  }
} catch (...) {
  return platform::api_failure<DWORD>(0);
}
