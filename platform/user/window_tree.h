// The window tree: every window's record, the z-order of top-level windows
// and of each window's children, and the geometry that follows from it.
#pragma once

#include "platform/core/handle_table.h"
#include "platform/user/window.h"

#include <cstdint>
#include <vector>

namespace user {

struct ScreenPoint {
  int64_t x { 0 };
  int64_t y { 0 };
};

enum class ZPlace { Top, Bottom };

class WindowTree {
public:
  Window* find(HWND window) const { return m_windows.find(window); }
  // A fresh record, not yet in the z-order.
  HWND allocate(Window** out);
  // Frees the slot; the window's record goes once its handle is stale.
  void release(HWND window);

  // Puts a window into its siblings' z-order, or moves it within it. A
  // top-level window stays below every topmost one unless it is topmost.
  void link(HWND window, ZPlace place);
  // A new window's place: a child below its existing siblings, so that
  // children stay in creation order; a top-level window on top.
  void link_new(HWND window);
  // Just below a sibling; to the top when `above` is not a sibling.
  void link_below(HWND window, HWND above);
  void unlink(HWND window);
  const std::vector<HWND>& siblings(const Window& window) const;
  const std::vector<HWND>& top_level() const { return m_top_level; }

  ScreenPoint origin(const Window& window) const;
  platform::IntRect screen_rect(const Window& window) const;
  // Its own visible style and every ancestor's.
  bool is_visible(const Window& window) const;
  // True when `window` is `ancestor` or lies below it.
  bool is_within(HWND window, HWND ancestor) const;
  HWND top_level_of(HWND window) const;
  // The topmost visible window under a screen point, descending into enabled
  // children; none when the top-level window there is disabled.
  HWND window_at(int32_t x, int32_t y) const;

  template <typename Fn>
  void for_each(Fn&& fn) const
  {
    m_windows.for_each([&](uint64_t value, Window& window) { fn(platform::handle_cast<HWND>(value), window); });
  }

  // Top-level windows from the top of the z-order, each before its children.
  // Stops when fn returns true and answers that window.
  template <typename Fn>
  HWND find_in_paint_order(Fn&& fn) const { return find_in_paint_order(m_top_level, fn); }

  // Counts changes of the tree; cached visible regions compare against it.
  uint64_t generation() const { return m_generation; }
  void touch() { ++m_generation; }

private:
  template <typename Fn>
  HWND find_in_paint_order(const std::vector<HWND>& list, Fn& fn) const
  {
    for (HWND handle : list) {
      Window* window = find(handle);
      if (!window)
        continue;
      if (fn(handle, *window))
        return handle;
      if (HWND found = find_in_paint_order(window->children, fn))
        return found;
    }
    return nullptr;
  }

  std::vector<HWND>& siblings_of(const Window& window);
  HWND child_at(HWND parent, int64_t x, int64_t y) const;

  platform::HandleTable<Window, platform::HandleKind::Window> m_windows;
  std::vector<HWND> m_top_level;
  uint64_t m_generation { 1 };
  uint64_t m_serial { 0 };
};

WindowTree& tree();

// The window's record; null with ERROR_INVALID_WINDOW_HANDLE when none.
Window* find_or_fail(HWND window);

platform::IntRect clamped_rect(int64_t left, int64_t top, int64_t right, int64_t bottom);

}
