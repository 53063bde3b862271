// Update regions: what a window has to repaint, in its own coordinates.
#pragma once

#include "platform/user/window.h"

#include <vector>

namespace user {

enum class Scope { WindowOnly, WithDescendants };

// Hidden windows are never invalidated, as on the platform: they are
// invalidated wholly when they are shown.
void invalidate(Window& window, const gdi::Region& region);
void invalidate_rect(Window& window, const platform::IntRect& rect, bool erase);
void invalidate_whole(Window& window, Scope scope);
void validate(Window& window, const platform::IntRect* rect);

// Records every window's visible region before a change of the tree; commit()
// adds what became visible since then to each window's update region. Windows
// inside a skipped subtree moved with the change: their old pixels are not
// theirs any more, so the caller decides what they repaint.
class Exposure {
public:
  Exposure();
  void skip_subtree(HWND root) { m_skipped = root; }
  void commit();

private:
  struct Entry {
    HWND handle;
    gdi::Region visible;
  };
  std::vector<Entry> m_before;
  HWND m_skipped { nullptr };
};

}
