// Rectangles and single pixels.
#include "platform/core/api_calls.h"
#include "platform/gdi/api_support.h"
#include "platform/gdi/draw.h"

#include <utility>

using namespace gdi;

namespace {

// Whether the context's point (x, y) is inside the clip; gives it in
// surface coordinates.
bool reachable(const DrawTarget& target, int x, int y, int32_t* px, int32_t* py)
{
  // Summed in 64 bits so that a far-off point stays outside instead of wrapping onto the surface.
  // With origin 100, x = -100 gives column 0 and x = -101 is rejected.
  int64_t sx = int64_t(x) + target.origin_x, sy = int64_t(y) + target.origin_y;
  if (sx < 0 || sy < 0 || sx >= target.surface.width || sy >= target.surface.height)
    return false;
  *px = int32_t(sx);
  *py = int32_t(sy);
  // The clip is asked only about points on the surface; the bounds test also makes the narrowing
  // to 32 bits exact.
  return target.clip->contains(*px, *py);
}

// Runs `body` for the context's pixel (x, y) when a drawing call can reach
// it; CLR_INVALID otherwise.
template <typename Body>
COLORREF at_pixel(HDC handle, int x, int y, Body&& body)
{
  DeviceContext* dc = find_context(handle);
  if (!dc)
    return refuse(CLR_INVALID);
  return guarded<COLORREF>(CLR_INVALID, [&] {
    DrawTarget target = dc->target();
    int32_t px, py;
    // A point off the surface or outside the clip gives CLR_INVALID with no error set here, unlike
    // a bad handle.
    return reachable(target, x, y, &px, &py) ? body(target, px, py) : CLR_INVALID;
  });
}

}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
  platform::count_api_call<"Rectangle">();
  DeviceContext* dc = find_context(handle);
  if (!dc)
    return refuse(FALSE);
  // Corners are put in order first, so (30, 5, 10, 20) draws the same rectangle as (10, 5, 30,
  // 20).
  if (right < left)
    std::swap(left, right);
  if (bottom < top)
    std::swap(top, bottom);
  return guarded<BOOL>(FALSE, [&] {
    DrawTarget target = dc->target();
    draw_rectangle(target, to_surface(target, left, top, right, bottom), *dc->pen, *dc->brush);
    return TRUE;
  });
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle)
{
  platform::count_api_call<"FillRect">();
  DeviceContext* dc = find_context(handle);
  Brush* brush = tables().brushes.find(brush_handle);
  // A null rect is reported like a bad handle, with ERROR_INVALID_HANDLE.
  if (!dc || !brush || !rect)
    return refuse(0);
  return guarded<int>(0, [&] {
    DrawTarget target = dc->target();
    // A hollow brush paints nothing, yet the call still succeeds.
    if (!brush->hollow) {
      uint32_t native = format_ops(target.surface).to_native(target.surface, colorref_to_xrgb(brush->colour));
      fill_pixels(target, to_surface(target, rect->left, rect->top, rect->right, rect->bottom), native);
    }
    return 1;
  });
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
  platform::count_api_call<"SetPixel">();
  return at_pixel(handle, x, y, [&](const DrawTarget& target, int32_t px, int32_t py) {
    const FormatOps& ops = format_ops(target.surface);
    uint32_t native = ops.to_native(target.surface, colorref_to_xrgb(colour));
    // One pixel is a box whose right and bottom edges are exclusive; the 64-bit sum keeps the + 1
    // from overflowing.
    fill_pixels(target, { px, py, int64_t(px) + 1, int64_t(py) + 1 }, native);
    // The result is converted back from the native value, so on a format with fewer colour bits it
    // can differ from the colour asked for.
    return COLORREF(xrgb_to_colorref(ops.to_xrgb(target.surface, native)));
  });
}

COLORREF GetPixel(HDC handle, int x, int y)
{
  platform::count_api_call<"GetPixel">();
  return at_pixel(handle, x, y, [&](const DrawTarget& target, int32_t px, int32_t py) {
    const FormatOps& ops = format_ops(target.surface);
    // Uses the same conversion as the result of SetPixel, so both report one native value as the
    // same colour.
    return COLORREF(xrgb_to_colorref(ops.to_xrgb(target.surface, ops.get_native(target.surface, px, py))));
  });
}
