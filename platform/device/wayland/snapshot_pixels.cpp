/*
 * Converts a captured output image into the 32-bit pixels of a framebuffer, upright as the user
 * sees it. Each source pixel is loaded, reduced to 0x00RRGGBB and written where the output's
 * transform puts it. The target should have the size that transformed_size gives, and the format
 * should first pass snapshot_format_supported, since an unknown one comes out black.
 */
#include "platform/device/wayland/snapshot_pixels.h"

#include <cstring>

namespace device::wayland {
namespace {

// The first character goes into the lowest byte.
constexpr uint32_t fourcc(char a, char b, char c, char d) { return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24; }

// wl_shm gives these two formats the small numbers 0 and 1; the others use their character codes.
constexpr uint32_t SHM_ARGB8888 = 0;
constexpr uint32_t SHM_XRGB8888 = 1;
constexpr uint32_t SHM_ABGR8888 = fourcc('A', 'B', '2', '4');
constexpr uint32_t SHM_XBGR8888 = fourcc('X', 'B', '2', '4');
constexpr uint32_t SHM_RGB565 = fourcc('R', 'G', '1', '6');
constexpr uint32_t SHM_XRGB2101010 = fourcc('X', 'R', '3', '0');
constexpr uint32_t SHM_ARGB2101010 = fourcc('A', 'R', '3', '0');
constexpr uint32_t SHM_XBGR2101010 = fourcc('X', 'B', '3', '0');
constexpr uint32_t SHM_ABGR2101010 = fourcc('A', 'B', '3', '0');

uint32_t load(const uint8_t* p, int bytes)
{
  // Zeroed first, so a two-byte pixel leaves the upper half clear. Copying bytes also avoids an
  // unaligned read.
  uint32_t v = 0;
  std::memcpy(&v, p, size_t(bytes));
  return v;
}

// One pixel of the format as 0x00RRGGBB.
uint32_t to_xrgb(uint32_t format, uint32_t v)
{
  switch (format) {
  case SHM_ARGB8888:
  case SHM_XRGB8888:
    return v & 0xffffff;
  case SHM_ABGR8888:
  case SHM_XBGR8888:
    return (v & 0xff) << 16 | (v & 0xff00) | (v >> 16 & 0xff);
  case SHM_RGB565: {
    uint32_t r = v >> 11 & 0x1f, g = v >> 5 & 0x3f, b = v & 0x1f;
    // The top bits are repeated at the bottom so that full intensity stays full: 31 becomes 248 |
    // 7 = 255, where a plain shift would stop at 248.
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  }
  case SHM_XRGB2101010:
  case SHM_ARGB2101010:
    // Keeps the upper eight of each channel's ten bits.
    return (v >> 22 & 0xff) << 16 | (v >> 12 & 0xff) << 8 | (v >> 2 & 0xff);
  case SHM_XBGR2101010:
  case SHM_ABGR2101010:
    return (v >> 2 & 0xff) << 16 | (v >> 12 & 0xff) << 8 | (v >> 22 & 0xff);
  }
  return 0;
}

int bytes_of(uint32_t format) { return format == SHM_RGB565 ? 2 : 4; }

}

bool snapshot_format_supported(uint32_t format)
{
  switch (format) {
  case SHM_ARGB8888:
  case SHM_XRGB8888:
  case SHM_ABGR8888:
  case SHM_XBGR8888:
  case SHM_RGB565:
  case SHM_XRGB2101010:
  case SHM_ARGB2101010:
  case SHM_XBGR2101010:
  case SHM_ABGR2101010:
    return true;
  }
  return false;
}

void transformed_size(int transform, int& width, int& height)
{
  // Odd transforms are quarter turns, with or without a flip, so width and height change places.
  if (transform & 1)
    std::swap(width, height);
}

// The output's transform says how its buffer is turned against what the
// user sees: the buffer pixel (bx, by) shows at (x, y) of the screen.
void convert_snapshot(const CapturedImage& image, int transform, const Framebuffer& target)
{
  int bytes = bytes_of(image.shm_format);
  int w = image.width, h = image.height;
  bool flipped = transform & 4;
  int turn = transform & 3;
  for (int row = 0; row < h; ++row) {
    // Rows are read in memory order; an inverted image has its last row first.
    int by = image.y_invert ? h - 1 - row : row;
    const uint8_t* source = image.pixels + size_t(row) * size_t(image.stride);
    for (int column = 0; column < w; ++column) {
      // The flip comes before the turn, and the turn formulas rely on that order.
      int bx = flipped ? w - 1 - column : column;
      int x = bx, y = by;
      // With w = 4, h = 3 and turn 1, pixel (0, 0) lands at (2, 0) and (3, 0) at (2, 3), filling a
      // target 3 wide and 4 high.
      switch (turn) {
      case 1: x = h - 1 - by; y = bx; break;
      case 2: x = w - 1 - bx; y = h - 1 - by; break;
      case 3: x = by; y = w - 1 - bx; break;
      default: break;
      }
      // A target smaller than the turned image gets the part that fits, with no write outside it.
      if (x < 0 || y < 0 || x >= target.width || y >= target.height)
        continue;
      uint32_t pixel = to_xrgb(image.shm_format, load(source + size_t(column) * size_t(bytes), bytes));
      std::memcpy(target.pixels + size_t(y) * size_t(target.stride) + size_t(x) * 4, &pixel, 4);
    }
  }
}

}
