#include "platform/user/window_ops.h"

#include "platform/user/activation.h"
#include "platform/user/input_state.h"
#include "platform/user/invalidation.h"
#include "platform/user/message_queue.h"
#include "platform/user/timers.h"
#include "platform/user/window_tree.h"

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

void forget_window(HWND handle)
{
  timers().remove_window(handle);
  queue().purge_window(handle);
  tree().unlink(handle);
  tree().release(handle);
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

void move_window(HWND handle, const gdi::IntRect& rect, Repaint repaint)
{
  Window* window = tree().find(handle);
  if (!window || window->rect == rect)
    return;
  bool moved = window->rect.left != rect.left || window->rect.top != rect.top;
  bool resized = window->width() != rect.width() || window->height() != rect.height();
  Exposure exposure;
  exposure.skip_subtree(handle);
  window->rect = rect;
  window->update.intersect_rect(window->client_rect());
  tree().touch();
  exposure.commit();
  if (resized || repaint == Repaint::Yes)
    invalidate_whole(*window, Scope::WithDescendants);
  if (moved)
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  if (resized && tree().find(handle))
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.width(), rect.height()));
}

void destroy_window(HWND handle)
{
  Window* window = tree().find(handle);
  if (!window || window->destroying)
    return;
  window->destroying = true;
  destroy_owned_windows(handle);
  if (window->has_visible_style())
    set_visible_style(*window, false);
  release_capture_within(handle);
  window_leaving(handle);
  SendMessageW(handle, WM_DESTROY, 0, 0);
  std::vector<HWND> children = window->children;
  for (HWND child : children)
    destroy_window(child);
  SendMessageW(handle, WM_NCDESTROY, 0, 0);
  forget_window(handle);
}

}
