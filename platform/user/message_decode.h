// The typed values that window procedures decode a message's WPARAM and
// LPARAM into, once, before they call a handler.
#pragma once

#include "platform/win32/user.h"

#include <optional>

namespace user {

// A stylus message's position, in client coordinates.
inline POINT point_of(LPARAM position) { return { short(LOWORD(position)), short(HIWORD(position)) }; }

enum class Stylus { Down, Move, Up };

inline std::optional<Stylus> stylus_of(UINT message)
{
  switch (message) {
  case WM_LBUTTONDOWN:
    return Stylus::Down;
  case WM_MOUSEMOVE:
    return Stylus::Move;
  case WM_LBUTTONUP:
    return Stylus::Up;
  default:
    return std::nullopt;
  }
}

// A key message: the virtual key, pressed or released.
struct KeyPress {
  UINT key { 0 };
  bool down { true };
};

inline std::optional<KeyPress> key_of(UINT message, WPARAM key)
{
  if (message != WM_KEYDOWN && message != WM_KEYUP)
    return std::nullopt;
  return KeyPress { UINT(key), message == WM_KEYDOWN };
}

}
