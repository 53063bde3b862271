// Fills through the clip: the primitive behind FillRect, Rectangle and SetPixel.
#pragma once

#include "platform/gdi/blit.h"

namespace gdi {

// Fills the part of `area` (surface coordinates) inside the target's clip
// with a native pixel value.
void fill_pixels(const DrawTarget& target, const Rect64& area, uint32_t native);

// `box` (surface coordinates, end-exclusive) outlined with the pen on its
// first and last column and row, the inside filled with the brush. A null
// pen leaves the outline out and fills the box less its last column and row.
void draw_rectangle(const DrawTarget& target, const Rect64& box, const Pen& pen, const Brush& brush);

// The rectangle (left, top, right, bottom) of the context's coordinates on
// its surface.
Rect64 to_surface(const DrawTarget& target, int64_t left, int64_t top, int64_t right, int64_t bottom);

}
