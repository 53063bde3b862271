// The toolbar's image strip: bitmap resources decoded to 0xRRGGBB pixels,
// and the drawing of one image into a context.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace controls {

struct Pixels {
  int width { 0 };
  int height { 0 };
  std::vector<uint32_t> rows; // top row first, 0xRRGGBB
};

// A packed device-independent bitmap (its header, palette and rows) of 1, 4,
// 8, 24 or 32 bits per pixel without compression; nothing when the bytes
// are not a whole bitmap of that kind.
std::optional<Pixels> decode_packed_bitmap(const uint8_t* data, size_t size);

// Bitmap resource `id` of the module, decoded.
std::optional<Pixels> load_bitmap_pixels(HINSTANCE module, UINT_PTR id);

// Copies the width x height block of `strip` at (source_x, 0) to (x, y) of
// the context; pixels of the strip's background colour (its top-left pixel)
// show `face` instead, so the image sits on the button's own colour.
void draw_image(HDC dc, int x, int y, const Pixels& strip, int source_x, int width, int height, COLORREF face);

}
