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
#include "platform/shell/gesture_rule.h"
#include "platform/win32.h"

#include <algorithm>

using gesture::dispatch_other_window_message;
using gesture::examine_stylus;
using gesture::HOLD_TIME_MS;
using gesture::Stylus;

namespace {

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
