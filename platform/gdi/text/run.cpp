/*
 * Measures and draws runs by moving a pen over the characters, by the glyph's own advance or by
 * the caller's. Measuring gathers the total advance and the inked columns; drawing cuts each glyph
 * to the limit and the target's clip and blends its coverage over the pixels. Two pixel formats
 * have a direct loop and the others go through row operations. measure_run and draw_run must step
 * the pen alike, or boxes and underlines drift from the glyphs.
 */
#include "platform/gdi/text/run.h"

#include "platform/gdi/draw.h"
#include "platform/gdi/stats.h"

#include <algorithm>

namespace gdi::text {
namespace {

// One UTF-16 unit's caller-given advance, a pair's two summed.
int64_t given_advance(const int* advances, size_t at, size_t units)
{
  // The first entry is widened before the addition, so two large advances cannot overflow an int.
  return units == 2 ? int64_t(advances[at]) + advances[at + 1] : advances[at];
}

// A weighted mean of two 8-bit channels, where the 127 rounds the division to the nearest value.
// From 0 to 255 at cover 128: (32640 + 0 + 127) / 255 = 128.
[[gnu::always_inline]] inline uint32_t blend_channel(uint32_t from, uint32_t to, uint32_t cover) { return (to * cover + from * (255 - cover) + 127) / 255; }

[[gnu::always_inline]] inline uint32_t blend(uint32_t background, uint32_t colour, uint32_t cover)
{
  if (cover == 255)
    return colour;
  uint32_t r = blend_channel((background >> 16) & 0xff, (colour >> 16) & 0xff, cover);
  uint32_t g = blend_channel((background >> 8) & 0xff, (colour >> 8) & 0xff, cover);
  uint32_t b = blend_channel(background & 0xff, colour & 0xff, cover);
  return (r << 16) | (g << 8) | b;
}

// Blends the part `r` (surface coordinates) of a glyph whose first pixel
// lies at (gx, gy), through the format's row reader and writer.
void blend_rows(const Surface& surface, const IntRect& r, const uint8_t* coverage, int32_t glyph_width, int64_t gx,
    int64_t gy, uint32_t colour)
{
  // Pixels are read, blended and written back in pieces that fit a small stack buffer: a row of
  // 150 takes 64, 64 and 22.
  constexpr int32_t CHUNK = 64;
  uint32_t pixels[CHUNK];
  const FormatOps& ops = format_ops(surface);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    // Coverage is indexed from the glyph's own corner, so a clipped part starts inside it: with gy
    // 20, surface row 23 begins three glyph widths in.
    const uint8_t* cover_row = coverage + (y - gy) * glyph_width;
    for (int32_t x = r.left; x < r.right; x += CHUNK) {
      int32_t count = std::min<int32_t>(CHUNK, r.right - x);
      ops.read_row(surface, x, y, count, pixels);
      const uint8_t* cover = cover_row + (x - gx);
      for (int32_t i = 0; i < count; ++i)
        if (cover[i])
          pixels[i] = blend(pixels[i], colour, cover[i]);
      ops.write_row(surface, x, y, count, pixels);
    }
  }
}

uint32_t xrgb_native(uint32_t xrgb) { return xrgb & 0xffffff; }

// The same blend on the screen formats, touching only covered pixels.
template <typename Pixel, uint32_t (*ToXrgb)(uint32_t), uint32_t (*ToNative)(uint32_t)>
void blend_pixels(const Surface& surface, const IntRect& r, const uint8_t* coverage, int32_t glyph_width, int64_t gx,
    int64_t gy, uint32_t colour)
{
  // Converted once, since fully covered pixels take the colour without looking at what lies below.
  Pixel solid = Pixel(ToNative(colour));
  for (int32_t y = r.top; y < r.bottom; ++y) {
    Pixel* row = reinterpret_cast<Pixel*>(surface.row(y));
    const uint8_t* cover = coverage + (y - gy) * glyph_width - gx;
    for (int32_t x = r.left; x < r.right; ++x) {
      uint32_t a = cover[x];
      if (a == 255)
        row[x] = solid;
      else if (a)
        row[x] = Pixel(ToNative(blend(ToXrgb(row[x]), colour, a)));
    }
  }
}

using BlendFn = void (*)(const Surface&, const IntRect&, const uint8_t*, int32_t, int64_t, int64_t, uint32_t);

BlendFn blend_for(PixelFormat format)
{
  switch (format) {
  case PixelFormat::Rgb565: return blend_pixels<uint16_t, rgb565_to_xrgb, xrgb_to_rgb565>;
  case PixelFormat::Xrgb8888: return blend_pixels<uint32_t, xrgb_native, xrgb_native>;
  default: return blend_rows;
  }
}

}

RunExtent measure_run(Face& face, std::u16string_view text, const int* advances)
{
  count_text_measured(text.size());
  RunExtent extent;
  bool inked = false;
  size_t at = 0;
  for_each_character(text, [&](char32_t c, size_t units) {
    const Glyph& glyph = face.glyph(c);
    // A glyph of width 0 adds only its advance. The first inked glyph sets both ends outright, so
    // ink that starts right of the pen is not stretched back to 0.
    if (glyph.width > 0) {
      int64_t left = extent.advance + glyph.left, right = left + glyph.width;
      extent.ink_left = inked ? std::min(extent.ink_left, left) : left;
      extent.ink_right = inked ? std::max(extent.ink_right, right) : right;
      inked = true;
    }
    extent.advance += advances ? given_advance(advances, at, units) : glyph.advance;
    at += units;
  });
  return extent;
}

int64_t advance_to(Face& face, std::u16string_view text, size_t units, const int* advances)
{
  // A count past the end measures the whole text.
  return measure_run(face, text.substr(0, std::min(units, text.size())), advances).advance;
}

void draw_run(const DrawTarget& target, Face& face, std::u16string_view text, const RunPaint& paint, const int* advances)
{
  int64_t pen = paint.x;
  size_t at = 0;
  BlendFn blend_glyph = blend_for(target.surface.format);
  for_each_character(text, [&](char32_t c, size_t units) {
    const Glyph& glyph = face.glyph(c);
    if (glyph.width > 0) {
      // The glyph's top counts upwards from the baseline while rows grow downwards: baseline 40
      // and top 9 put the first row at 31.
      int64_t gx = pen + glyph.left, gy = paint.baseline - glyph.top;
      IntRect box = clamp_to({ gx, gy, gx + glyph.width, gy + glyph.height }, paint.limit);
      if (!box.empty()) {
        const uint8_t* coverage = face.coverage(glyph);
        for_each_clipped(target, box, [&](const IntRect& r) {
          blend_glyph(target.surface, r, coverage, glyph.width, gx, gy, paint.colour);
        });
      }
    }
    pen += advances ? given_advance(advances, at, units) : glyph.advance;
    at += units;
  });
}

void fill_box(const DrawTarget& target, const Rect64& box, uint32_t xrgb, const IntRect& limit)
{
  IntRect area = clamp_to(box, limit);
  if (area.empty())
    return;
  // The colour is converted to the surface's own pixel value first, because fill_pixels is handed
  // a native value.
  uint32_t native = format_ops(target.surface).to_native(target.surface, xrgb);
  fill_pixels(target, { area.left, area.top, area.right, area.bottom }, native);
}

}
