// What every pressable control shares: pressed by the stylus (with the
// capture, so that it sees the stylus leave and come back) or by the space
// key, and clicked when released while still pressed.
#pragma once

#include "platform/win32/user.h"

namespace controls {

enum class Change { None, Look };

class PushTracker {
public:
  bool pressed() const { return m_pressed; }
  bool held_by_stylus() const { return m_by_stylus; }

  // The stylus goes down on the control: it takes the capture and looks pressed.
  Change stylus_down(HWND window);
  // While captured, the control looks pressed only while the stylus is over it.
  Change stylus_move(bool inside);
  // Lifting over the control clicks it; the capture is released in any case.
  bool stylus_up(HWND window, bool inside);

  Change key_down();
  bool key_up();

  // The capture or the focus went elsewhere: nothing is clicked.
  Change cancel(HWND window);
  // WM_CAPTURECHANGED: another window took the capture, so a press by the
  // stylus ends unclicked; a press by the key does not hold the capture.
  Change capture_lost(HWND window, HWND holder);

private:
  bool m_pressed { false };
  bool m_by_stylus { false };
  bool m_by_key { false };
};

// Whether a stylus position (the client coordinates of a stylus message)
// lies on the window.
bool stylus_inside(HWND window, LPARAM position);

}
