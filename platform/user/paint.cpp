// Painting: update regions, WM_PAINT on request, BeginPaint and EndPaint.
#include "platform/user/paint.h"

#include "platform/core/api_boundary.h"
#include "platform/gdi/window_dc.h"
#include "platform/user/invalidation.h"
#include "platform/user/visibility.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"
#include "platform/win32/gdi.h"

#include <vector>

namespace user {
namespace {

// Appends parents before their children, the order in which UpdateWindow then paints them.
void collect_subtree(HWND handle, std::vector<HWND>& out)
{
  out.push_back(handle);
  if (Window* window = tree().find(handle)) {
    for (HWND child : window->children)
      collect_subtree(child, out);
  }
}

// The bounds of what the window can paint of its update region: not what its
// visible children cover when it clips them, nor what other windows hide.
RECT paintable_bounds(Window& window, const gdi::Region& update)
{
  if (update.empty())
    return RECT {};
  gdi::Region paintable;
  // The visible region is in screen coordinates and the update region in window coordinates, so a
  // copy is shifted by the window's origin before the two are intersected: with the origin at (10,
  // 20), screen point (15, 25) becomes (5, 5).
  paintable.assign(visible_region(window));
  ScreenPoint origin = tree().origin(window);
  paintable.offset(int32_t(-origin.x), int32_t(-origin.y));
  paintable.combine(paintable, update, gdi::RegionOp::And);
  return paintable.empty() ? RECT {} : to_rect(paintable.bounds());
}

// Looks the handle up afresh, because a WM_PAINT sent earlier in UpdateWindow's loop may have
// destroyed the window or validated it.
bool needs_paint(HWND handle)
{
  Window* window = tree().find(handle);
  return window && !window->update.empty() && tree().is_visible(*window);
}

// Erases the update region through a context clipped to it; true when the
// window procedure erased.
bool send_erase(HWND handle, const gdi::Region& clip)
{
  HDC dc = gdi::create_window_dc(handle, &clip);
  LRESULT erased = SendMessageW(handle, WM_ERASEBKGND, WPARAM(dc), 0);
  gdi::release_window_dc(dc);
  return erased != 0;
}

}

LRESULT erase_with_class_brush(HWND handle, HDC dc)
{
  Window* window = tree().find(handle);
  if (!window || !window->window_class || !window->window_class->background)
    return 0;
  RECT client = to_rect(window->client_rect());
  FillRect(dc, &client, window->window_class->background);
  return 1;
}

}

using namespace user;

BOOL UpdateWindow(HWND hWnd)
try {
  if (!find_or_fail(hWnd))
    return FALSE;
  // The handles are gathered before any WM_PAINT goes out: the procedures may create, destroy or
  // reorder windows, which would upset a walk over the live child lists.
  std::vector<HWND> subtree;
  collect_subtree(hWnd, subtree);
  for (HWND handle : subtree) {
    if (needs_paint(handle))
      SendMessageW(handle, WM_PAINT, 0, 0);
  }
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
try {
  if (!hWnd) {
    tree().for_each([](HWND, Window& window) { invalidate_whole(window, Scope::WindowOnly); });
    return TRUE;
  }
  Window* window = find_or_fail(hWnd);
  if (!window)
    return FALSE;
  invalidate_rect(*window, lpRect ? from_rect(*lpRect) : window->client_rect(), bErase);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
try {
  Window* window = find_or_fail(hWnd);
  if (!window)
    return FALSE;
  gdi::IntRect rect = lpRect ? from_rect(*lpRect) : gdi::IntRect {};
  validate(*window, lpRect ? &rect : nullptr);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
try {
  Window* window = find_or_fail(hWnd);
  if (!window)
    return FALSE;
  // Read before the erase below, whose handler may change or destroy the window; the return value
  // tells the state on entry.
  bool pending = !window->update.empty();
  if (lpRect)
    *lpRect = pending ? to_rect(window->update.bounds()) : RECT {};
  if (pending && bErase && window->erase_pending) {
    gdi::Region clip;
    clip.assign(window->update);
    bool erased = send_erase(hWnd, clip);
    // The handler may have destroyed the window, so the pointer from before the send is not
    // reused. When the procedure returned 0, erase_pending stays set and a later call asks again.
    if (Window* still = tree().find(hWnd); still && erased)
      still->erase_pending = false;
  }
  return pending;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
try {
  Window* window = find_or_fail(hWnd);
  if (!window || !lpPaint)
    return nullptr;
  gdi::Region clip;
  // The region and the erase flag are saved before validate changes them; the context and rcPaint
  // are then built from the saved region.
  clip.assign(window->update);
  bool erase = window->erase_pending;
  validate(*window, nullptr);
  *lpPaint = PAINTSTRUCT {};
  lpPaint->hdc = gdi::create_window_dc(hWnd, &clip);
  // Computed before WM_ERASEBKGND is sent, as its handler may destroy the window and leave this
  // pointer stale.
  lpPaint->rcPaint = paintable_bounds(*window, clip);
  // fErase tells the caller that erasing is still to be done: TRUE when the handler returned 0,
  // FALSE when it erased or no erase was pending.
  if (erase)
    lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, WPARAM(lpPaint->hdc), 0) == 0;
  return lpPaint->hdc;
} catch (...) {
  return platform::api_failure<HDC>(nullptr);
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint)
try {
  if (!lpPaint || !lpPaint->hdc)
    return FALSE;
  return gdi::release_window_dc(lpPaint->hdc);
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
