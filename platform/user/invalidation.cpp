#include "platform/user/invalidation.h"

#include "platform/user/visibility.h"
#include "platform/user/window_tree.h"

namespace user {

void invalidate(Window& window, const gdi::Region& region)
{
  if (region.empty() || !tree().is_visible(window))
    return;
  window.update.combine(window.update, region, gdi::RegionOp::Or);
  window.update.intersect_rect(window.client_rect());
  window.erase_pending = window.erase_pending || !window.update.empty();
}

void invalidate_rect(Window& window, const gdi::IntRect& rect, bool erase)
{
  gdi::Region region(gdi::intersect(rect, window.client_rect()));
  bool was_pending = window.erase_pending;
  invalidate(window, region);
  window.erase_pending = was_pending || (erase && !window.update.empty());
}

void invalidate_whole(Window& window, Scope scope)
{
  invalidate_rect(window, window.client_rect(), true);
  if (scope == Scope::WindowOnly)
    return;
  for (HWND child_handle : window.children) {
    if (Window* child = tree().find(child_handle))
      invalidate_whole(*child, scope);
  }
}

void validate(Window& window, const gdi::IntRect* rect)
{
  if (rect) {
    gdi::Region region(*rect);
    window.update.combine(window.update, region, gdi::RegionOp::Diff);
  } else {
    window.update.clear();
  }
  if (window.update.empty())
    window.erase_pending = false;
}

Exposure::Exposure()
{
  tree().for_each([&](HWND handle, Window& window) {
    m_before.push_back(Entry { handle, gdi::Region() });
    m_before.back().visible.assign(visible_region(window));
  });
}

void Exposure::commit()
{
  WindowTree& windows = tree();
  gdi::Region exposed;
  for (Entry& entry : m_before) {
    Window* window = windows.find(entry.handle);
    if (!window || (m_skipped && windows.is_within(entry.handle, m_skipped)))
      continue;
    exposed.combine(visible_region(*window), entry.visible, gdi::RegionOp::Diff);
    if (exposed.empty())
      continue;
    ScreenPoint origin = windows.origin(*window);
    exposed.offset(int32_t(-origin.x), int32_t(-origin.y));
    invalidate(*window, exposed);
  }
}

}
