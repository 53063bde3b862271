#include "platform/user/screen_copy.h"

#include "platform/device/device.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace user {
namespace {

int bytes_per_pixel(device::ScreenFormat format) { return format == device::ScreenFormat::Rgb565 ? 2 : 4; }

}

// In place, with no copy of the pixels: the rectangles (bands of equal top
// and bottom) and the rows within each go in the order the pixels move, so
// that no target is written before every source it covers has been read.
void copy_screen_pixels(const gdi::Region& target, ScreenPoint shift)
{
  // A window that kept its place (it only grew or shrank) has its pixels
  // where they are.
  if (shift.x == 0 && shift.y == 0)
    return;
  device::Framebuffer& screen = device::screen();
  const gdi::IntRect whole { 0, 0, screen.width, screen.height };
  gdi::Region clipped;
  clipped.assign(target);
  clipped.intersect_rect(whole);
  std::vector<gdi::IntRect> order = clipped.rects();
  bool downwards = shift.y > 0, rightwards = shift.x > 0;
  std::sort(order.begin(), order.end(), [&](const gdi::IntRect& a, const gdi::IntRect& b) {
    if (a.top != b.top)
      return downwards ? a.top > b.top : a.top < b.top;
    return rightwards ? a.left > b.left : a.left < b.left;
  });
  const size_t pixel = size_t(bytes_per_pixel(screen.format));
  for (const gdi::IntRect& rect : order) {
    gdi::IntRect read { int32_t(rect.left - shift.x), int32_t(rect.top - shift.y), int32_t(rect.right - shift.x),
      int32_t(rect.bottom - shift.y) };
    read = gdi::intersect(read, whole);
    if (read.empty())
      continue;
    for (int32_t row = 0; row < read.height(); ++row) {
      int32_t y = downwards ? read.bottom - 1 - row : read.top + row;
      const uint8_t* in = screen.pixels + size_t(y) * size_t(screen.stride) + size_t(read.left) * pixel;
      uint8_t* out = screen.pixels + size_t(y + shift.y) * size_t(screen.stride) + size_t(read.left + shift.x) * pixel;
      std::memmove(out, in, size_t(read.width()) * pixel);
    }
    // The display shows only what it is told was written.
    device::screen_written({ int(read.left + shift.x), int(read.top + shift.y), int(read.right + shift.x), int(read.bottom + shift.y) });
  }
}

}
