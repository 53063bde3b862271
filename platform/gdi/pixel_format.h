// Pixel formats and the per-format primitives. Colours travel between
// formats as XRGB words (0x00RRGGBB); each format converts to and from its
// native pixel value. Surfaces of the Null format have no pixels, and every
// primitive of that format does nothing.
#pragma once

#include "platform/gdi/region.h"

#include <cstddef>
#include <cstdint>

namespace gdi {

enum class PixelFormat : uint8_t {
  Null,
  Palette1,
  Palette4,
  Palette8,
  Rgb565,
  Bgr888, // 24-bit DIB: bytes blue, green, red
  Xrgb8888,
  Count
};

// A view of pixels: row 0 is the top row; `stride` may be negative (a
// bottom-up DIB is walked upwards through its memory).
struct Surface {
  uint8_t* top_row { nullptr };
  ptrdiff_t stride { 0 };
  int32_t width { 0 };
  int32_t height { 0 };
  PixelFormat format { PixelFormat::Null };
  const uint32_t* palette { nullptr }; // XRGB entries of the palette formats
  uint32_t palette_size { 0 };

  uint8_t* row(int32_t y) const { return top_row + ptrdiff_t(y) * stride; }
  IntRect bounds() const { return { 0, 0, width, height }; }
};

struct FormatOps {
  uint32_t bits_per_pixel;
  uint32_t (*to_native)(const Surface&, uint32_t xrgb);
  uint32_t (*to_xrgb)(const Surface&, uint32_t native);
  uint32_t (*get_native)(const Surface&, int32_t x, int32_t y);
  // Fills a rectangle inside the surface with a native value.
  void (*fill)(const Surface&, const IntRect&, uint32_t native);
  // Rows of `count` pixels from (x, y), inside the surface, as XRGB words.
  void (*read_row)(const Surface&, int32_t x, int32_t y, int32_t count, uint32_t* xrgb);
  void (*write_row)(const Surface&, int32_t x, int32_t y, int32_t count, const uint32_t* xrgb);
};

const FormatOps& format_ops(PixelFormat format);
inline const FormatOps& format_ops(const Surface& surface) { return format_ops(surface.format); }

// Bytes per pixel of the formats that have whole bytes per pixel, else 0.
uint32_t bytes_per_pixel(PixelFormat format);
// Bytes of one row, padded to four bytes as DIB rows are.
size_t padded_stride(PixelFormat format, int32_t width);

// COLORREF is 0x00BBGGRR.
inline uint32_t colorref_to_xrgb(uint32_t c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }
inline uint32_t xrgb_to_colorref(uint32_t c) { return colorref_to_xrgb(c); }

// 565 widens by replicating the top bits, so white stays white.
inline uint32_t rgb565_to_xrgb(uint32_t p)
{
  uint32_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}
inline uint32_t xrgb_to_rgb565(uint32_t c) { return ((c >> 8) & 0xf800) | ((c >> 5) & 0x07e0) | ((c >> 3) & 0x001f); }

// Whether a row of `source` can be copied byte for byte into `target`.
bool same_pixels(const Surface& source, const Surface& target);

}
