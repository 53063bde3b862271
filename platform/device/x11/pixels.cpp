/*
 * Copies a clipped rectangle row by row. A row function, picked once for the pair of formats,
 * converts and widens a source row into the target, and the finished row is then duplicated to
 * give the block its height, so a pixel is converted once whatever the scale. Nothing is kept
 * between calls.
 */
#include "platform/device/x11/pixels.h"

#include <algorithm>
#include <cstring>

namespace device::x11 {
namespace {

uint32_t xrgb_from_565(uint16_t pixel)
{
  uint32_t red = (pixel >> 11) & 0x1f, green = (pixel >> 5) & 0x3f, blue = pixel & 0x1f;
  // The top bits are repeated in the low ones so that full intensity stays full: red 0x1f gives
  // 0xf8 | 0x07 = 0xff.
  return (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | (blue << 3 | blue >> 2);
}

uint16_t rgb565_from_xrgb(uint32_t pixel)
{
  // Drops the low bits of each colour: 0xff8040 becomes 0xf800 | 0x0400 | 0x0008 = 0xfc08.
  return uint16_t((pixel >> 8 & 0xf800) | (pixel >> 5 & 0x07e0) | (pixel >> 3 & 0x001f));
}

template<typename Source, typename Target, Target (*convert)(Source)>
void widen_row(const uint8_t* source, int count, int scale, uint8_t* target)
{
  const Source* in = reinterpret_cast<const Source*>(source);
  Target* out = reinterpret_cast<Target*>(target);
  for (int i = 0; i < count; ++i) {
    Target value = convert(in[i]);
    for (int s = 0; s < scale; ++s)
      *out++ = value;
  }
}

template<typename T>
T same(T value) { return value; }

using RowFunction = void (*)(const uint8_t*, int, int, uint8_t*);

RowFunction row_function(ScreenFormat from, ScreenFormat to)
{
  if (from == ScreenFormat::Rgb565)
    return to == ScreenFormat::Rgb565 ? widen_row<uint16_t, uint16_t, same<uint16_t>> : widen_row<uint16_t, uint32_t, xrgb_from_565>;
  return to == ScreenFormat::Rgb565 ? widen_row<uint32_t, uint16_t, rgb565_from_xrgb> : widen_row<uint32_t, uint32_t, same<uint32_t>>;
}

}

int bytes_per_pixel(ScreenFormat format) { return format == ScreenFormat::Rgb565 ? 2 : 4; }

void copy_scaled(const Framebuffer& source, ScreenRect rect, int scale, const ImageView& target)
{
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  // The division keeps whole blocks: a target 481 pixels wide at scale 2 takes 240 device columns.
  rect.right = std::min({ rect.right, source.width, target.width / scale });
  rect.bottom = std::min({ rect.bottom, source.height, target.height / scale });
  if (rect.empty())
    return;
  int count = rect.right - rect.left;
  RowFunction widen = row_function(source.format, target.format);
  size_t row_bytes = size_t(count) * size_t(scale) * size_t(bytes_per_pixel(target.format));
  for (int y = rect.top; y < rect.bottom; ++y) {
    const uint8_t* in = source.pixels + size_t(y) * size_t(source.stride) + size_t(rect.left) * size_t(bytes_per_pixel(source.format));
    // Device pixel (10, 3) at scale 2 starts at target column 20 of row 6; row 7 is the copy made
    // below.
    uint8_t* first = target.pixels + size_t(y) * size_t(scale) * size_t(target.stride)
        + size_t(rect.left) * size_t(scale) * size_t(bytes_per_pixel(target.format));
    widen(in, count, scale, first);
    for (int s = 1; s < scale; ++s)
      std::memcpy(first + size_t(s) * size_t(target.stride), first, row_bytes);
  }
}

}
