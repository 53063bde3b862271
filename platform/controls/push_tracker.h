// What every pressable control shares: pressed by the stylus (with the
// capture, so that it sees the stylus leave and come back) or by the space
// key, and clicked when released while still pressed. `handle_push` wires a
// control's stylus, key, focus and capture messages to its tracker; the
// control calls it first and keeps only its painting and its own messages.
#pragma once

#include "platform/win32/user.h"

namespace controls {

enum class Change { None, Look };

class PushTracker {
public:
  bool pressed() const { return m_pressed; }
  bool focused() const { return m_focused; }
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

  void set_focused(bool focused) { m_focused = focused; }

private:
  bool m_pressed { false };
  bool m_by_stylus { false };
  bool m_by_key { false };
  bool m_focused { false };
};

// Whether a point in client coordinates lies on the window.
bool stylus_inside(HWND window, POINT point);

// The part of a control that the stylus presses, asked with a point in
// client coordinates; refers to a callable that outlives it.
class PushArea {
public:
  PushArea() = default; // the whole client area
  template <typename Hits>
  PushArea(const Hits& hits)
      : m_context(&hits)
      , m_call([](const void* context, POINT point) { return (*static_cast<const Hits*>(context))(point); })
  {
  }
  bool contains(HWND window, POINT point) const;

private:
  const void* m_context { nullptr };
  bool (*m_call)(const void*, POINT) { nullptr };
};

struct PushRules {
  PushArea area;
  bool takes_focus { false }; // a tap gives it the focus, and it shows the focus
  bool by_space { false };    // the space key presses it while it has the focus
};

enum class PushResult {
  NotTaken, // not a message of the push logic: the control handles it
  Taken,    // handled, repainted where the look changed
  Clicked,  // handled, and the press ended in a click: the control acts on it
  Cancelled, // handled: the capture was taken away and the press ended unclicked
};

PushResult handle_push(HWND window, PushTracker& push, UINT message, WPARAM wParam, LPARAM lParam,
    const PushRules& rules);

}
