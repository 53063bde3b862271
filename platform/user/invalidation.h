// Update regions: what a window has to repaint, in its own coordinates.
#pragma once

#include "platform/user/window.h"
#include "platform/user/window_tree.h"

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
// adds what became visible since then to each window's update region. The
// windows of a carried subtree moved with the change: their pixels that can
// still be seen are copied along on the screen, and only what was not
// visible before is theirs to repaint.
class Exposure {
public:
  Exposure();
  void carry_subtree(HWND root);
  void commit();

private:
  struct Entry {
    HWND handle;
    gdi::Region visible;
  };
  std::vector<Entry> m_before;
  HWND m_carried { nullptr };
  ScreenPoint m_carried_origin;
};

}
