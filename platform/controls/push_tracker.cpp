#include "platform/controls/push_tracker.h"

namespace controls {

Change PushTracker::stylus_down(HWND window)
{
  SetCapture(window);
  m_by_stylus = true;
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
  bool clicked = m_pressed && inside;
  m_by_stylus = false;
  m_pressed = m_by_key;
  if (GetCapture() == window)
    ReleaseCapture();
  return clicked;
}

Change PushTracker::key_down()
{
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

bool stylus_inside(HWND window, LPARAM position)
{
  RECT rect {};
  GetClientRect(window, &rect);
  int x = short(LOWORD(position));
  int y = short(HIWORD(position));
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}
