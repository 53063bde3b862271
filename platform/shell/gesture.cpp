// SHRecognizeGesture: tap and hold. The stylus is down at ptDown; the call
// watches the client's stylus messages as they arrive and waits on device
// time until the hold time has passed with the stylus still near ptDown.
// A lift or a move beyond the tolerance ends the wait at once and stays in
// the queue for the program's own loop. Small moves within the tolerance
// are taken from the queue: they belong to the gesture.
#include "platform/core/api_boundary.h"
#include "platform/device/device.h"
#include "platform/win32.h"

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

}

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
