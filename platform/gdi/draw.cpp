/*
 * Draws solid fills and outlined boxes in surface coordinates, building each shape from rectangles
 * that fill_pixels clips and passes to the format's fill routine.
 */
#include "platform/gdi/draw.h"

namespace gdi {

Rect64 to_surface(const DrawTarget& target, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
  return { left + target.origin_x, top + target.origin_y, right + target.origin_x, bottom + target.origin_y };
}

void fill_pixels(const DrawTarget& target, const Rect64& area, uint32_t native)
{
  IntRect limit = clamp_to(area, target.surface.bounds());
  if (limit.empty())
    return;
  const FormatOps& ops = format_ops(target.surface);
  for_each_clipped(target, limit, [&](const IntRect& r) { ops.fill(target.surface, r, native); });
}

namespace {

uint32_t native_of(const DrawTarget& target, uint32_t colorref)
{
  return format_ops(target.surface).to_native(target.surface, colorref_to_xrgb(colorref));
}

void draw_outline(const DrawTarget& target, const Rect64& b, uint32_t native)
{
  fill_pixels(target, { b.left, b.top, b.right, b.top + 1 }, native);
  // A box one row high has the same first and last row, so it is painted once.
  if (b.bottom - 1 > b.top)
    fill_pixels(target, { b.left, b.bottom - 1, b.right, b.bottom }, native);
  // The sides leave out the corner rows already drawn. In a box one row high this rectangle is
  // inverted, and clamp_to turns it into an empty one.
  fill_pixels(target, { b.left, b.top + 1, b.left + 1, b.bottom - 1 }, native);
  if (b.right - 1 > b.left)
    fill_pixels(target, { b.right - 1, b.top + 1, b.right, b.bottom - 1 }, native);
}

}

void draw_rectangle(const DrawTarget& target, const Rect64& box, const Pen& pen, const Brush& brush)
{
  if (box.right <= box.left || box.bottom <= box.top)
    return;
  if (pen.null_style) {
    // A box from 0 to 10 is filled over pixels 0 to 8 here.
    if (!brush.hollow)
      fill_pixels(target, { box.left, box.top, box.right - 1, box.bottom - 1 }, native_of(target, brush.colour));
    return;
  }
  // With a pen, the same box is filled over pixels 1 to 8, leaving its border to the outline.
  if (!brush.hollow)
    fill_pixels(target, { box.left + 1, box.top + 1, box.right - 1, box.bottom - 1 }, native_of(target, brush.colour));
  draw_outline(target, box, native_of(target, pen.colour));
}

}
