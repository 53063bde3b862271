/*
 * Maintains each window's update region and works out what a change of the window tree uncovers.
 * Regions are added in the window's own coordinates, clipped to what its ancestors leave of it,
 * and removed again by validate. An Exposure brackets a change: construct it before, call
 * carry_subtree before the subtree moves, and call commit afterwards. Commit compares old and new
 * visible regions in screen coordinates, invalidates the difference and copies the pixels that
 * moved along.
 */
#include "platform/user/invalidation.h"

#include "platform/user/screen_copy.h"
#include "platform/user/visibility.h"
#include "platform/user/window_tree.h"

namespace user {

namespace {

// The window's rectangle within its ancestors' client areas, in its own
// coordinates: a child never has anything to repaint outside its parent.
gdi::IntRect unclipped_part(const Window& window)
{
  // Intersects with every ancestor up to the top in screen coordinates, then shifts the result
  // back by the window's origin.
  const WindowTree& windows = tree();
  gdi::IntRect part = windows.screen_rect(window);
  for (const Window* node = windows.find(window.parent); node; node = windows.find(node->parent))
    part = gdi::intersect(part, windows.screen_rect(*node));
  ScreenPoint origin = windows.origin(window);
  return clamped_rect(part.left - origin.x, part.top - origin.y, part.right - origin.x, part.bottom - origin.y);
}

// Offsets beyond this leave nothing of a window on the screen.
constexpr int64_t LARGEST_CARRY = int64_t(1) << 30;

// The limits also keep both offsets within int32_t, to which commit() narrows them.
bool can_carry(int64_t dx, int64_t dy)
{
  return dx > -LARGEST_CARRY && dx < LARGEST_CARRY && dy > -LARGEST_CARRY && dy < LARGEST_CARRY;
}

}

void invalidate(Window& window, const gdi::Region& region)
{
  if (region.empty() || !tree().is_visible(window))
    return;
  window.update.combine(window.update, region, gdi::RegionOp::Or);
  window.update.intersect_rect(unclipped_part(window));
  // Anything added this way asks for an erase; invalidate_rect undoes that when its caller wants
  // none.
  window.erase_pending = window.erase_pending || !window.update.empty();
}

void invalidate_rect(Window& window, const gdi::IntRect& rect, bool erase)
{
  gdi::Region region(gdi::intersect(rect, window.client_rect()));
  // Saved first because invalidate() sets the flag regardless of `erase`. An erase already pending
  // must survive a call that asks for none.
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
    // The tree is asked again for each child, and handles it no longer finds are skipped.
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
  // A partial validation keeps the pending erase for the area that remains.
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

void Exposure::carry_subtree(HWND root)
{
  m_carried = root;
  // The origin is noted now because commit() derives the shift from it: from (10, 20) to (15, 20)
  // is (5, 0).
  if (Window* window = tree().find(root))
    m_carried_origin = tree().origin(*window);
}

void Exposure::commit()
{
  WindowTree& windows = tree();
  ScreenPoint shift;
  if (Window* root = m_carried ? windows.find(m_carried) : nullptr) {
    ScreenPoint now = windows.origin(*root);
    shift = { now.x - m_carried_origin.x, now.y - m_carried_origin.y };
  }
  bool shifted = shift.x || shift.y;
  bool carrying = m_carried && shifted && can_carry(shift.x, shift.y);
  gdi::Region exposed, carried, all_carried;
  // Only windows recorded at construction are compared; those destroyed since are skipped, and
  // those created since get nothing invalidated here.
  for (Entry& entry : m_before) {
    Window* window = windows.find(entry.handle);
    if (!window)
      continue;
    if (m_carried && windows.is_within(entry.handle, m_carried)) {
      // What the window showed, where it shows now, is still right.
      if (carrying)
        entry.visible.offset(int32_t(shift.x), int32_t(shift.y));
      else if (shifted)
        entry.visible.clear();
      // The old visible region, shifted, is where the old pixels land. Its overlap with what is
      // visible now needs no repaint. After a shift too large to carry it is empty, so the whole
      // visible part is repainted.
      carried.combine(entry.visible, visible_region(*window), gdi::RegionOp::And);
      all_carried.combine(all_carried, carried, gdi::RegionOp::Or);
      exposed.combine(visible_region(*window), carried, gdi::RegionOp::Diff);
    } else {
      exposed.combine(visible_region(*window), entry.visible, gdi::RegionOp::Diff);
    }
    if (exposed.empty())
      continue;
    ScreenPoint origin = windows.origin(*window);
    // Update regions are in window coordinates, so the screen region is moved back by the window's
    // new origin.
    exposed.offset(int32_t(-origin.x), int32_t(-origin.y));
    invalidate(*window, exposed);
  }
  if (carrying)
    copy_screen_pixels(all_carried, shift);
}

}
