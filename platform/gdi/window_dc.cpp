/*
 * Keeps the one registered placement query and makes and releases window contexts. Creating a
 * context asks the query first, so it fails until a query has been registered.
 */
#include "platform/gdi/window_dc.h"

#include "platform/gdi/tables.h"
#include "platform/win32/gdi.h"

namespace gdi {
namespace {

WindowPlacementQuery& registered_query()
{
  static WindowPlacementQuery query = nullptr;
  return query;
}

}

void set_window_placement_query(WindowPlacementQuery query) { registered_query() = query; }

bool find_window_placement(HWND window, WindowPlacement* out)
{
  *out = {};
  return window && registered_query() && registered_query()(window, out);
}

HDC create_window_dc(HWND window, const Region* paint_clip)
{
  WindowPlacement placement;
  if (!find_window_placement(window, &placement)) {
    set_error(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  DeviceContext* dc = nullptr;
  uint64_t handle = create_context(DcKind::Window, window, &dc);
  // A zero handle means that no context was made, so there is nothing to clip.
  if (handle)
    dc->set_paint_clip(paint_clip);
  return platform::handle_cast<HDC>(handle);
}

bool release_window_dc(HDC handle)
{
  DeviceContext* dc = find_context(handle);
  // Contexts of other kinds are refused and stay alive.
  if (!dc || dc->kind() != DcKind::Window)
    return false;
  destroy_context(platform::handle_value(handle));
  return true;
}

}
