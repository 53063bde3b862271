// The rule of tap and hold, shared by the device's shell and the desktop
// port: with the stylus down at ptDown, a lift, or a move more than
// HOLD_TOLERANCE pixels away in x or y, ends the wait at once and stays in
// the queue for the program's own loop; smaller moves belong to the gesture
// and are taken. HOLD_TIME_MS of holding still is the gesture. Written
// against the API alone, so that both builds compile it.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <cstdlib>

namespace gesture {

constexpr DWORD HOLD_TIME_MS = 500;
constexpr int HOLD_TOLERANCE = 5; // pixels in x and in y

enum class Stylus { StillHeld, Released };

// Stylus positions are 16-bit client coordinates; a difference is taken in
// 16 bits so that wrapped negative coordinates compare as they should.
inline bool within_tolerance(LPARAM lParam, POINT down)
{
  int dx = int16_t(uint16_t(LOWORD(lParam) - uint16_t(down.x)));
  int dy = int16_t(uint16_t(HIWORD(lParam) - uint16_t(down.y)));
  return std::abs(dx) <= HOLD_TOLERANCE && std::abs(dy) <= HOLD_TOLERANCE;
}

inline Stylus examine_stylus(const SHRGINFO& info)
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
inline bool dispatch_other_window_message(HWND client)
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
