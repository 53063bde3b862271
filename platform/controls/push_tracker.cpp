/*
 * Turns stylus, key, focus, capture and enable messages into a pressed look and clicks.
 * handle_push passes a message to its helper, the helper asks the PushTracker to change state, and
 * a repaint follows where the look may have changed. In the tracker m_pressed is the look, while
 * m_by_stylus and m_by_key say what holds the press, so the look can go off and on again within
 * one press. A stylus press runs from stylus_down through stylus_move to stylus_up, cancel or
 * capture_lost.
 */
#include "platform/controls/push_tracker.h"

#include "platform/user/message_decode.h"

namespace controls {

Change PushTracker::stylus_down(HWND window)
{
  SetCapture(window);
  m_by_stylus = true;
  // The space key may already show the control pressed; then the look stays and no repaint is
  // needed.
  bool was = m_pressed;
  m_pressed = true;
  return was ? Change::None : Change::Look;
}

Change PushTracker::stylus_move(bool inside)
{
  if (!m_by_stylus || m_pressed == inside)
    return Change::None;
  m_pressed = inside;
  return Change::Look;
}

bool PushTracker::stylus_up(HWND window, bool inside)
{
  if (!m_by_stylus)
    return false;
  // The lift point counts as well as the last move, so a lift outside with no move before it is no
  // click.
  bool clicked = m_pressed && inside;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window: capture_lost must
  // find no stylus press, or a plain lift would also count as Cancelled.
  m_by_stylus = false;
  m_pressed = m_by_key;
  if (GetCapture() == window)
    ReleaseCapture();
  return clicked;
}

Change PushTracker::key_down()
{
  // A held key repeats WM_KEYDOWN; the repeats change nothing, and a stylus press shuts the key
  // out.
  if (m_by_stylus || m_by_key)
    return Change::None;
  m_by_key = true;
  m_pressed = true;
  return Change::Look;
}

bool PushTracker::key_up()
{
  if (!m_by_key)
    return false;
  m_by_key = false;
  m_pressed = false;
  return true;
}

Change PushTracker::cancel(HWND window)
{
  bool was = m_pressed;
  m_pressed = m_by_stylus = m_by_key = false;
  if (GetCapture() == window)
    ReleaseCapture();
  return was ? Change::Look : Change::None;
}

Change PushTracker::capture_lost(HWND window, HWND holder)
{
  if (!m_by_stylus || holder == window)
    return Change::None;
  bool was = m_pressed;
  m_by_stylus = false;
  m_pressed = m_by_key;
  return was != m_pressed ? Change::Look : Change::None;
}

namespace {

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

PushResult repaint_on(HWND window, Change change)
{
  if (change == Change::Look)
    repaint(window);
  return PushResult::Taken;
}

PushResult on_stylus_down(HWND window, PushTracker& push, POINT point, const PushRules& rules)
{
  if (!rules.area.contains(window, point))
    return PushResult::Taken;
  // The focus moves first, so its messages reach the tracker before the press begins.
  if (rules.takes_focus && GetFocus() != window)
    SetFocus(window);
  return repaint_on(window, push.stylus_down(window));
}

PushResult on_stylus_up(HWND window, PushTracker& push, POINT point, const PushRules& rules)
{
  bool clicked = push.stylus_up(window, rules.area.contains(window, point));
  repaint(window);
  return clicked ? PushResult::Clicked : PushResult::Taken;
}

PushResult on_key(HWND window, PushTracker& push, bool down)
{
  if (down)
    return repaint_on(window, push.key_down());
  if (!push.key_up())
    return PushResult::Taken;
  repaint(window);
  return PushResult::Clicked;
}

PushResult on_focus(HWND window, PushTracker& push, bool focused)
{
  push.set_focused(focused);
  // The key's release would go to the newly focused window, so the press cannot wait for it.
  if (!focused)
    push.cancel(window);
  repaint(window);
  return PushResult::Taken;
}

// Another window took the capture: a press by the stylus ends unclicked.
PushResult on_capture_changed(HWND window, PushTracker& push, HWND holder)
{
  // Read before capture_lost, which clears the flag.
  bool was_pressed = push.held_by_stylus() && holder != window;
  repaint_on(window, push.capture_lost(window, holder));
  return was_pressed ? PushResult::Cancelled : PushResult::Taken;
}

// Disabled, the control lets its press go; the control still repaints and
// passes the message on.
PushResult on_enable(HWND window, PushTracker& push, bool enabled)
{
  if (!enabled)
    push.cancel(window);
  return PushResult::NotTaken;
}

}

bool stylus_inside(HWND window, POINT point) { return PushArea().contains(window, point); }

bool PushArea::contains(HWND window, POINT point) const
{
  if (m_call)
    return m_call(m_context, point);
  RECT rect {};
  GetClientRect(window, &rect);
  // The right and bottom edges lie outside: in a client area 80 wide, x 79 hits and x 80 misses.
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

PushResult handle_push(HWND window, PushTracker& push, UINT message, WPARAM wParam, LPARAM lParam,
    const PushRules& rules)
{
  switch (message) {
  case WM_LBUTTONDOWN:
    return on_stylus_down(window, push, user::point_of(lParam), rules);
  case WM_MOUSEMOVE:
    return repaint_on(window, push.stylus_move(rules.area.contains(window, user::point_of(lParam))));
  case WM_LBUTTONUP:
    return on_stylus_up(window, push, user::point_of(lParam), rules);
  case WM_KEYDOWN:
  case WM_KEYUP:
    // With by_space on, other keys are taken and dropped; with it off, even the space key goes
    // back to the control.
    if (!rules.by_space || wParam != VK_SPACE)
      return rules.by_space ? PushResult::Taken : PushResult::NotTaken;
    return on_key(window, push, message == WM_KEYDOWN);
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    return rules.takes_focus ? on_focus(window, push, message == WM_SETFOCUS) : PushResult::NotTaken;
  case WM_CAPTURECHANGED:
    return on_capture_changed(window, push, reinterpret_cast<HWND>(lParam));
  case WM_ENABLE:
    return on_enable(window, push, wParam != 0);
  default:
    return PushResult::NotTaken;
  }
}

}
