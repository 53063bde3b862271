/*
 * Works out visible regions on demand and keeps each in its window, stamped with the tree's
 * generation. visible_region recomputes only when the stamp differs, so code that changes a
 * rectangle, a style or the z-order must advance the generation, or stale regions stay in use. The
 * graphics engine reads the same cache through answer_placement, once install_placement_query has
 * registered it.
 */
#include "platform/user/visibility.h"

#include "platform/device/device.h"
#include "platform/gdi/window_dc.h"
#include "platform/user/window_tree.h"

namespace user {
namespace {

gdi::Region& rect_scratch()
{
  static gdi::Region region;
  return region;
}

void subtract_rect(gdi::Region& region, const gdi::IntRect& rect)
{
  gdi::Region& scratch = rect_scratch();
  scratch.set_rect(rect);
  region.combine(region, scratch, gdi::RegionOp::Diff);
}

// Removes the visible siblings that lie above `handle` in its z-order.
void subtract_siblings_above(gdi::Region& region, HWND handle, const Window& window)
{
  const WindowTree& windows = tree();
  for (HWND sibling_handle : windows.siblings(window)) {
    // The list runs from the topmost down, so siblings after this one lie below it and hide
    // nothing.
    if (sibling_handle == handle)
      return;
    Window* sibling = windows.find(sibling_handle);
    if (sibling && sibling->has_visible_style())
      subtract_rect(region, windows.screen_rect(*sibling));
  }
}

void compute_visible_region(HWND handle, Window& window, gdi::Region& out)
{
  const WindowTree& windows = tree();
  out.clear();
  if (!windows.is_visible(window))
    return;
  const device::DeviceConfig& config = device::config();
  out.set_rect(gdi::intersect(windows.screen_rect(window), { 0, 0, config.width, config.height }));
  HWND node_handle = handle;
  // Each step up clips to the ancestor and removes what lies above that ancestor, since a window
  // covering the parent hides the child too. An empty region ends the walk early.
  for (Window* node = &window; node && !out.empty();) {
    if (node != &window)
      out.intersect_rect(windows.screen_rect(*node));
    subtract_siblings_above(out, node_handle, *node);
    node_handle = node->parent;
    node = node_handle ? windows.find(node_handle) : nullptr;
  }
  for (HWND child_handle : window.children) {
    Window* child = windows.find(child_handle);
    if (child && child->has_visible_style())
      subtract_rect(out, windows.screen_rect(*child));
  }
}

bool answer_placement(HWND handle, gdi::WindowPlacement* out)
{
  Window* window = tree().find(handle);
  if (!window || !out)
    return false;
  ScreenPoint origin = tree().origin(*window);
  gdi::IntRect clamped = clamped_rect(origin.x, origin.y, origin.x, origin.y);
  out->origin_x = clamped.left;
  out->origin_y = clamped.top;
  // Points at the window's cached region, not a copy: it lasts only as long as the window, and the
  // next recomputation changes its contents.
  out->visible = &visible_region(*window);
  return true;
}

}

const gdi::Region& visible_region(Window& window)
{
  uint64_t generation = tree().generation();
  if (window.visible_generation != generation) {
    compute_visible_region(window.handle, window, window.visible);
    window.visible_generation = generation;
  }
  return window.visible;
}

void install_placement_query()
{
  static bool installed = false;
  if (!installed) {
    gdi::set_window_placement_query(answer_placement);
    installed = true;
  }
}

}
