// Where windows are, in which order, and whether they show.
#include "platform/core/api_boundary.h"
#include "platform/user/activation.h"
#include "platform/user/invalidation.h"
#include "platform/user/window_ops.h"
#include "platform/user/window_tree.h"

#include <algorithm>

namespace user {
namespace {

// Negative sizes count as 0. The sums are made in 64 bits: x = 2000000000 with a width of
// 1000000000 gives 3000000000, more than an int holds, and clamped_rect gets it whole.
gdi::IntRect rect_from(int x, int y, int width, int height)
{
  return clamped_rect(x, y, int64_t(x) + std::max(width, 0), int64_t(y) + std::max(height, 0));
}

// Adds (sign 1) or subtracts (sign -1) the window's screen origin.
BOOL shift_by_origin(HWND handle, LPPOINT point, int sign)
{
  Window* window = find_or_fail(handle);
  if (!window || !point)
    return FALSE;
  ScreenPoint origin = tree().origin(*window);
  // With the origin at (10, 40), the client point (5, 5) becomes (15, 45) on the screen, and sign
  // -1 leads back.
  point->x = LONG(point->x + sign * origin.x);
  point->y = LONG(point->y + sign * origin.y);
  return TRUE;
}

// In ShowWindow all commands other than these and SW_HIDE activate a window that was not visible.
bool shows_without_activation(int command)
{
  constexpr int SHOW_MINIMIZED_NO_ACTIVATE = 7;
  return command == SW_SHOWNOACTIVATE || command == SW_SHOWNA || command == SHOW_MINIMIZED_NO_ACTIVATE;
}

// HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST; a window handle
// puts the window just below that sibling. A top-level window that goes to
// the bottom loses its topmost status.
void change_z_order(HWND handle, Window& window, HWND insert_after)
{
  // Made before the style or the order changes and committed after both, so that it spans the
  // whole change. Keep new changes between the two.
  Exposure exposure;
  if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
    // The topmost bit is kept for windows without a parent; a child is just moved to the top of
    // its siblings.
    if (!window.parent) {
      window.ex_style = insert_after == HWND_TOPMOST ? window.ex_style | WS_EX_TOPMOST : window.ex_style & ~DWORD(WS_EX_TOPMOST);
      tree().touch();
    }
    // Both bands link with ZPlace::Top, so the style bit alone tells them apart and has to be set
    // before this.
    tree().link(handle, ZPlace::Top);
  } else if (insert_after == HWND_BOTTOM) {
    if (!window.parent && (window.ex_style & WS_EX_TOPMOST)) {
      window.ex_style &= ~DWORD(WS_EX_TOPMOST);
      tree().touch();
    }
    tree().link(handle, ZPlace::Bottom);
  } else if (insert_after == HWND_TOP) {
    tree().link(handle, ZPlace::Top);
  } else {
    tree().link_below(handle, insert_after);
  }
  exposure.commit();
}

// Each flag keeps its own half of the current rectangle. A window at (10, 20) sized 100 by 50,
// with SWP_NOMOVE and a new size of 200 by 80, gets left 10, top 20, right 210, bottom 100.
gdi::IntRect requested_rect(const Window& window, int x, int y, int cx, int cy, UINT flags)
{
  gdi::IntRect rect = window.rect;
  int64_t left = (flags & SWP_NOMOVE) ? rect.left : x;
  int64_t top = (flags & SWP_NOMOVE) ? rect.top : y;
  int64_t width = (flags & SWP_NOSIZE) ? window.width() : std::max(cx, 0);
  int64_t height = (flags & SWP_NOSIZE) ? window.height() : std::max(cy, 0);
  return clamped_rect(left, top, left + width, top + height);
}

}
}

using namespace user;

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
try {
  Window* window = find_or_fail(hWnd);
  if (!window || !lpRect)
    return FALSE;
  *lpRect = to_rect(tree().screen_rect(*window));
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
try {
  Window* window = find_or_fail(hWnd);
  if (!window || !lpRect)
    return FALSE;
  *lpRect = to_rect(window->client_rect());
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return shift_by_origin(hWnd, lpPoint, 1); }

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return shift_by_origin(hWnd, lpPoint, -1); }

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
try {
  if (!find_or_fail(hWnd))
    return FALSE;
  move_window(hWnd, rect_from(X, Y, nWidth, nHeight), bRepaint ? Repaint::Yes : Repaint::No);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

// The steps run in a fixed order: hide, z-order, move, show, activate. A step can run handlers
// that destroy the window, so the handle is looked up again before the next one and no earlier
// pointer is reused. Hiding first and showing last keeps the places in between off the screen.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
try {
  Window* window = find_or_fail(hWnd);
  if (!window)
    return FALSE;
  if (uFlags & SWP_HIDEWINDOW)
    hide_window(hWnd);
  if (!(uFlags & SWP_NOZORDER) && (window = tree().find(hWnd)))
    change_z_order(hWnd, *window, hWndInsertAfter);
  if ((window = tree().find(hWnd)))
    move_window(hWnd, requested_rect(*window, X, Y, cx, cy, uFlags), (uFlags & SWP_NOREDRAW) ? Repaint::No : Repaint::Yes);
  // Shown without activation, because the flags tested below decide about that.
  if ((uFlags & SWP_SHOWWINDOW) && tree().find(hWnd))
    show_window(hWnd, Activation::No);
  window = tree().find(hWnd);
  // Activation is the default: even a plain move activates a visible top-level window unless
  // SWP_NOACTIVATE or WS_EX_NOACTIVATE forbids it.
  bool activates = window && !(uFlags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && !window->is_child()
      && tree().is_visible(*window) && !(window->ex_style & WS_EX_NOACTIVATE);
  // The window that is already active is left alone, so it does not get WM_ACTIVATE again.
  if (activates && active_window() != hWnd)
    activate(hWnd, WA_ACTIVE);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
try {
  Window* window = find_or_fail(hWnd);
  if (!window)
    return FALSE;
  // Taken before the change, as it is the result. It is the window's own style: a child can have
  // it while a hidden parent keeps it off the screen.
  bool was_visible = window->has_visible_style();
  // Only a change of state acts. Hiding a hidden window or showing a visible one does nothing, and
  // in the second case the window is not activated either.
  if (nCmdShow == SW_HIDE) {
    if (was_visible)
      hide_window(hWnd);
  } else if (!was_visible) {
    show_window(hWnd, shows_without_activation(nCmdShow) ? Activation::No : Activation::Yes);
  }
  return was_visible;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
