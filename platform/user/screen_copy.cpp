#include "platform/user/screen_copy.h"

#include "platform/device/device.h"

#include <cstring>
#include <vector>

namespace user {
namespace {

int bytes_per_pixel(device::ScreenFormat format) { return format == device::ScreenFormat::Rgb565 ? 2 : 4; }

}

void copy_screen_pixels(const gdi::Region& target, ScreenPoint shift)
{
  device::Framebuffer& screen = device::screen();
  gdi::Region clipped;
  clipped.assign(target);
  clipped.intersect_rect({ 0, 0, screen.width, screen.height });
  gdi::Region source;
  source.assign(clipped);
  source.offset(int32_t(-shift.x), int32_t(-shift.y));
  source.intersect_rect({ 0, 0, screen.width, screen.height });
  if (source.empty())
    return;
  // The source rows are read into a copy first, so that writing a target
  // never overwrites pixels still to be read.
  const gdi::IntRect from = source.bounds();
  const size_t pixel = size_t(bytes_per_pixel(screen.format));
  const size_t row_bytes = size_t(from.width()) * pixel;
  std::vector<uint8_t> copy(row_bytes * size_t(from.height()));
  for (int32_t y = from.top; y < from.bottom; ++y)
    std::memcpy(&copy[size_t(y - from.top) * row_bytes],
        screen.pixels + size_t(y) * size_t(screen.stride) + size_t(from.left) * pixel, row_bytes);
  for (const gdi::IntRect& rect : clipped.rects()) {
    gdi::IntRect read { int32_t(rect.left - shift.x), int32_t(rect.top - shift.y), int32_t(rect.right - shift.x),
      int32_t(rect.bottom - shift.y) };
    read = gdi::intersect(read, from);
    for (int32_t y = read.top; y < read.bottom; ++y) {
      const uint8_t* in = &copy[size_t(y - from.top) * row_bytes + size_t(read.left - from.left) * pixel];
      uint8_t* out = screen.pixels + size_t(y + shift.y) * size_t(screen.stride) + size_t(read.left + shift.x) * pixel;
      std::memcpy(out, in, size_t(read.width()) * pixel);
    }
    // The display shows only what it is told was written.
    if (!read.empty())
      device::screen_written({ int(read.left + shift.x), int(read.top + shift.y), int(read.right + shift.x), int(read.bottom + shift.y) });
  }
}

}
