/*
 * Keeps the windows in z-ordered handle lists, one for the top-level windows and one in each
 * parent, and answers questions of position, visibility and hit testing from them. Handles are
 * looked up again at each step, so a stale one is skipped or ends the walk. A new window is
 * allocated, given its parent, then linked, because the parent decides which list it joins.
 * Releasing a window does not take it out of its list, so unlinking comes first. Changes of order
 * call touch(), on which cached visible regions depend.
 */
#include "platform/user/window_tree.h"

#include "platform/gdi/tables.h"

#include <algorithm>
#include <limits>

namespace user {

WindowTree& tree()
{
  // A window's record may hold graphics objects, deleted with it. The
  // graphics engine is made first, so that at exit it outlives the windows.
  static const bool engine_first = (gdi::tables(), true);
  (void)engine_first;
  static WindowTree instance;
  return instance;
}

Window* find_or_fail(HWND handle)
{
  Window* window = tree().find(handle);
  if (!window)
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

gdi::IntRect clamped_rect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
  return { gdi::saturate(left), gdi::saturate(top), gdi::saturate(right), gdi::saturate(bottom) };
}

HWND WindowTree::allocate(Window** out)
{
  Window fresh; // made first: a failed allocation leaves no slot taken
  Window* window = nullptr;
  uint64_t value = m_windows.allocate(&window);
  if (!value)
    return nullptr;
  *window = std::move(fresh);
  window->handle = platform::handle_cast<HWND>(value);
  window->serial = ++m_serial;
  *out = window;
  return window->handle;
}

void WindowTree::release(HWND handle)
{
  Window* window = find(handle);
  if (!window)
    return;
  // The record outlives the table entry: it is destroyed on return, once the handle is already
  // stale, so its destructor cannot reach a half-released window.
  std::unique_ptr<WindowRecord> record = std::move(window->record);
  m_windows.release(handle);
}

std::vector<HWND>& WindowTree::siblings_of(const Window& window)
{
  if (Window* parent = window.parent ? find(window.parent) : nullptr)
    return parent->children;
  return m_top_level;
}

const std::vector<HWND>& WindowTree::siblings(const Window& window) const
{
  return const_cast<WindowTree*>(this)->siblings_of(window);
}

void WindowTree::link(HWND handle, ZPlace place)
{
  Window* window = find(handle);
  if (!window)
    return;
  std::vector<HWND>& list = siblings_of(*window);
  auto current = std::find(list.begin(), list.end(), handle);
  // Compared below with the index after removal, so relinking a window where it already stood
  // changes nothing: in A, B, C, sending A to the top gives 0 and 0. A window not yet listed has
  // -1 and always counts as a change.
  std::ptrdiff_t old_index = current == list.end() ? -1 : current - list.begin();
  if (current != list.end())
    list.erase(current);
  auto is_topmost = [&](HWND other) {
    Window* sibling = find(other);
    return sibling && (sibling->ex_style & WS_EX_TOPMOST);
  };
  auto band_end = window->parent ? list.begin() : std::find_if_not(list.begin(), list.end(), is_topmost);
  bool topmost = !window->parent && (window->ex_style & WS_EX_TOPMOST);
  // With topmost T and ordinary A, B listed as T, A, B, raising B puts it at index 1, under T,
  // while lowering T leaves it at 0. Children have no topmost band, so they go to the very front
  // or back.
  auto position = place == ZPlace::Top ? (topmost ? list.begin() : band_end) : (topmost ? band_end : list.end());
  std::ptrdiff_t new_index = position - list.begin();
  list.insert(position, handle);
  if (new_index != old_index)
    touch();
}

void WindowTree::link_new(HWND handle)
{
  Window* window = find(handle);
  link(handle, window && window->parent ? ZPlace::Bottom : ZPlace::Top);
}

void WindowTree::link_below(HWND handle, HWND above)
{
  Window* window = find(handle);
  Window* sibling = find(above);
  if (!window || !sibling || sibling->parent != window->parent || above == handle) {
    link(handle, ZPlace::Top);
    return;
  }
  std::vector<HWND>& list = siblings_of(*window);
  // Past this check the search for the sibling below cannot give end(), which must not be
  // advanced.
  if (std::find(list.begin(), list.end(), above) == list.end()) {
    link(handle, ZPlace::Top);
    return;
  }
  // Topmost windows come first: a top-level window takes the topmost
  // status of the window it goes under, so the order stays banded.
  if (!window->parent)
    window->ex_style = (window->ex_style & ~DWORD(WS_EX_TOPMOST)) | (sibling->ex_style & WS_EX_TOPMOST);
  auto current = std::find(list.begin(), list.end(), handle);
  if (current != list.end())
    list.erase(current);
  // Searched again because the erase may have shifted the sibling and invalidated iterators.
  list.insert(std::find(list.begin(), list.end(), above) + 1, handle);
  touch();
}

void WindowTree::unlink(HWND handle)
{
  Window* window = find(handle);
  if (!window)
    return;
  std::vector<HWND>& list = siblings_of(*window);
  auto found = std::find(list.begin(), list.end(), handle);
  if (found != list.end()) {
    list.erase(found);
    touch();
  }
}

ScreenPoint WindowTree::origin(const Window& window) const
{
  ScreenPoint point;
  for (const Window* node = &window; node; node = node->parent ? find(node->parent) : nullptr) {
    point.x += node->rect.left;
    point.y += node->rect.top;
  }
  return point;
}

gdi::IntRect WindowTree::screen_rect(const Window& window) const
{
  ScreenPoint point = origin(window);
  // The far edges are pinned to the 32-bit range rather than wrapped, so a window reaching past it
  // comes out narrower or shorter.
  return clamped_rect(point.x, point.y, point.x + window.width(), point.y + window.height());
}

bool WindowTree::is_visible(const Window& window) const
{
  for (const Window* node = &window; node; node = node->parent ? find(node->parent) : nullptr) {
    if (!node->has_visible_style())
      return false;
  }
  return true;
}

bool WindowTree::is_within(HWND handle, HWND ancestor) const
{
  for (HWND node = handle; node;) {
    // Compared before the lookup, so a window lies within itself even when its handle is stale.
    if (node == ancestor)
      return true;
    Window* window = find(node);
    node = window ? window->parent : nullptr;
  }
  return false;
}

HWND WindowTree::top_level_of(HWND handle) const
{
  Window* window = find(handle);
  while (window && window->parent) {
    handle = window->parent;
    window = find(handle);
  }
  return window ? handle : nullptr;
}

namespace {

bool contains(const gdi::IntRect& r, int64_t x, int64_t y)
{
  // Right and bottom edges are outside: left 5 and right 15 cover 5 to 14, so adjoining windows
  // never both claim a point.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}

// The parent must be a live handle, and the point is in its client coordinates.
HWND WindowTree::child_at(HWND parent, int64_t x, int64_t y) const
{
  Window* window = find(parent);
  for (HWND handle : window->children) {
    Window* child = find(handle);
    if (!child || !child->has_visible_style())
      continue;
    if (!contains(child->rect, x, y))
      continue;
    // A disabled child still hides the siblings beneath it; the point falls to the parent instead.
    if (!child->is_enabled())
      return parent;
    return child_at(handle, x - child->rect.left, y - child->rect.top);
  }
  return parent;
}

HWND WindowTree::window_at(int32_t x, int32_t y) const
{
  for (HWND handle : m_top_level) {
    Window* window = find(handle);
    if (!window || !window->has_visible_style())
      continue;
    if (!contains(window->rect, x, y))
      continue;
    // A disabled top-level window blocks the point: nothing is hit, not even a window below it.
    if (!window->is_enabled())
      return nullptr;
    return child_at(handle, int64_t(x) - window->rect.left, int64_t(y) - window->rect.top);
  }
  return nullptr;
}

}
