#include "platform/user/window_ops.h"

#include "platform/user/activation.h"
#include "platform/user/input_state.h"
#include "platform/user/invalidation.h"
#include "platform/user/message_queue.h"
#include "platform/user/timers.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"

#include <algorithm>
#include <vector>

namespace user {
namespace {

void set_visible_style(Window& window, bool visible)
{
  Exposure exposure;
  window.style = visible ? window.style | WS_VISIBLE : window.style & ~DWORD(WS_VISIBLE);
  tree().touch();
  exposure.commit();
}

bool may_activate(const Window& window, Activation activation)
{
  return activation == Activation::Yes && !window.is_child() && !(window.ex_style & WS_EX_NOACTIVATE);
}

void destroy_owned_windows(HWND owner)
{
  std::vector<HWND> owned;
  for (HWND handle : tree().top_level()) {
    Window* window = tree().find(handle);
    if (window && window->owner == owner)
      owned.push_back(handle);
  }
  for (HWND handle : owned) {
    if (Window* window = tree().find(handle); window && !window->destroying)
      destroy_window(handle);
  }
}

// Moves and sizes ask for at most this many pixels each way.
constexpr int64_t LARGEST_SIZE = 0x7FFF;

gdi::IntRect with_largest_size(const gdi::IntRect& rect)
{
  return clamped_rect(rect.left, rect.top, rect.left + std::min(rect.width(), LARGEST_SIZE),
      rect.top + std::min(rect.height(), LARGEST_SIZE));
}

// A class with CS_HREDRAW (CS_VREDRAW) repaints wholly when its width
// (height) changes; otherwise only what comes into view is repainted.
bool redraws_whole(const Window& window, const gdi::IntRect& rect)
{
  UINT class_style = window.window_class ? window.window_class->style : 0;
  return ((class_style & CS_HREDRAW) && rect.width() != window.width())
      || ((class_style & CS_VREDRAW) && rect.height() != window.height());
}

void place(Window& window, const gdi::IntRect& rect)
{
  window.rect = rect;
  window.update.intersect_rect(window.client_rect());
  tree().touch();
}

void forget_window(HWND handle)
{
  timers().remove_window(handle);
  queue().purge_window(handle);
  tree().unlink(handle);
  tree().release(handle);
}

// The whole subtree is on its way out before any of it hears so: it takes
// no new children, and DestroyWindow of a part of it does nothing.
void mark_destroying(HWND handle)
{
  Window* window = tree().find(handle);
  if (!window)
    return;
  window->destroying = true;
  for (HWND child : window->children)
    mark_destroying(child);
}

// WM_DESTROY from the top down: a window hears it while its children still
// exist.
void send_destroy(HWND handle)
{
  SendMessageW(handle, WM_DESTROY, 0, 0);
  Window* window = tree().find(handle);
  if (!window)
    return;
  std::vector<HWND> children = window->children;
  for (HWND child : children)
    send_destroy(child);
}

// WM_NCDESTROY from the bottom up, each handle going stale after its own.
void release_subtree(HWND handle)
{
  Window* window = tree().find(handle);
  if (!window)
    return;
  std::vector<HWND> children = window->children;
  for (HWND child : children)
    release_subtree(child);
  SendMessageW(handle, WM_NCDESTROY, 0, 0);
  forget_window(handle);
}


// Children first, each unlinked from its parent as it goes.
void discard_subtree(HWND handle)
{
  Window* window = tree().find(handle);
  if (!window)
    return;
  while (!window->children.empty()) {
    HWND child = window->children.back();
    discard_subtree(child);
    if (!window->children.empty() && window->children.back() == child)
      window->children.pop_back(); // a stale entry
  }
  forget_window(handle);
  tree().touch();
}

}

void show_window(HWND handle, Activation activation)
{
  SendMessageW(handle, WM_SHOWWINDOW, TRUE, 0);
  Window* window = tree().find(handle);
  if (!window || window->has_visible_style())
    return;
  set_visible_style(*window, true);
  invalidate_whole(*window, Scope::WithDescendants);
  if (may_activate(*window, activation))
    activate(handle, WA_ACTIVE);
}

void hide_window(HWND handle)
{
  SendMessageW(handle, WM_SHOWWINDOW, FALSE, 0);
  Window* window = tree().find(handle);
  if (!window || !window->has_visible_style())
    return;
  set_visible_style(*window, false);
  release_capture_within(handle);
  window_leaving(handle);
}

void move_window(HWND handle, const gdi::IntRect& requested, Repaint repaint)
{
  Window* window = tree().find(handle);
  gdi::IntRect rect = with_largest_size(requested);
  if (!window || window->rect == rect)
    return;
  bool moved = window->rect.left != rect.left || window->rect.top != rect.top;
  bool resized = window->width() != rect.width() || window->height() != rect.height();
  bool redraw_whole = repaint == Repaint::Yes && redraws_whole(*window, rect);
  if (repaint == Repaint::Yes) {
    Exposure exposure;
    exposure.carry_subtree(handle);
    place(*window, rect);
    exposure.commit();
  } else {
    place(*window, rect);
  }
  if (redraw_whole)
    invalidate_whole(*window, Scope::WithDescendants);
  if (moved)
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (resized && tree().find(handle))
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, size_lparam(rect));
}

LPARAM size_lparam(const gdi::IntRect& rect)
{
  return MAKELPARAM(std::min<int64_t>(rect.width(), LARGEST_SIZE), std::min<int64_t>(rect.height(), LARGEST_SIZE));
}

void destroy_window(HWND handle)
{
  Window* window = tree().find(handle);
  if (!window || window->destroying)
    return;
  mark_destroying(handle);
  try {
    destroy_owned_windows(handle);
    if ((window = tree().find(handle)) && window->has_visible_style())
      set_visible_style(*window, false);
    release_capture_within(handle);
    window_leaving(handle);
    send_destroy(handle);
    release_subtree(handle);
  } catch (...) {
    // A window half on its way out would stay for good (it takes no second
    // destroy): what is left of it goes without messages, which allocates
    // nothing, and the failure goes on to the API's boundary.
    discard_subtree(handle);
    throw;
  }
}

}
