// SHRecognizeGesture: tap and hold. The stylus is down at ptDown; the call
// watches the client's stylus messages as they arrive and waits on device
// time until the hold time has passed with the stylus still near ptDown.
// A lift or a move beyond the tolerance ends the wait at once and stays in
// the queue for the program's own loop. Small moves within the tolerance
// are taken from the queue: they belong to the gesture.
#include "platform/core/api_boundary.h"
#include "platform/device/device.h"
#include "platform/shell/gesture_rule.h"
#include "platform/win32.h"

using gesture::dispatch_other_window_message;
using gesture::examine_stylus;
using gesture::HOLD_TIME_MS;
using gesture::Stylus;

DWORD SHRecognizeGesture(SHRGINFO* info)
try {
  if (!info || info->cbSize != sizeof(SHRGINFO) || !IsWindow(info->hwndClient)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  device::Milliseconds deadline = device::time_after(device::now_ms(), HOLD_TIME_MS);
  for (;;) {
    if (examine_stylus(*info) == Stylus::Released)
      return 0;
    if (device::now_ms() >= deadline)
      return GN_CONTEXTMENU;
    if (!dispatch_other_window_message(info->hwndClient)
        && device::wait_for_input(deadline) == device::WaitResult::Exhausted)
      return 0;
  }
} catch (...) {
  return platform::api_failure<DWORD>(0);
}
