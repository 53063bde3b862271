// The output's copy turned into the device's screen: each pixel format the
// compositor may offer read as the colour it is, rows the right way up, and
// the output's turn undone.
#include "platform/device/wayland/snapshot_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using device::wayland::CapturedImage;

constexpr uint32_t fourcc(char a, char b, char c, char d) { return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24; }

std::vector<uint32_t> convert(const CapturedImage& image, int transform)
{
  int width = image.width, height = image.height;
  device::wayland::transformed_size(transform, width, height);
  std::vector<uint32_t> screen(size_t(width) * size_t(height), 0xdeadbeef);
  device::Framebuffer target { width, height, device::ScreenFormat::Xrgb8888, width * 4, reinterpret_cast<uint8_t*>(screen.data()) };
  device::wayland::convert_snapshot(image, transform, target);
  return screen;
}

struct FormatCase {
  const char* name;
  uint32_t format;
  uint32_t pixel; // as stored, little-endian
  int bytes;
  uint32_t xrgb;
};

TEST(SnapshotPixels, EachFormatReadsAsItsColour)
{
  const FormatCase cases[] = {
    { "XRGB8888", 1, 0xff123456, 4, 0x123456 },
    { "ARGB8888", 0, 0x80123456, 4, 0x123456 },
    { "XBGR8888", fourcc('X', 'B', '2', '4'), 0x00563412, 4, 0x123456 },
    { "ABGR8888", fourcc('A', 'B', '2', '4'), 0xff563412, 4, 0x123456 },
    { "RGB565 white", fourcc('R', 'G', '1', '6'), 0xffff, 2, 0xffffff },
    { "RGB565 red", fourcc('R', 'G', '1', '6'), 0xf800, 2, 0xff0000 },
    { "XRGB2101010", fourcc('X', 'R', '3', '0'), 0x3ff << 20 | 0x200 << 10 | 0x004, 4, 0xff8001 },
    { "XBGR2101010", fourcc('X', 'B', '3', '0'), 0x004u << 20 | 0x200 << 10 | 0x3ff, 4, 0xff8001 },
  };
  for (const FormatCase& c : cases) {
    EXPECT_TRUE(device::wayland::snapshot_format_supported(c.format)) << c.name;
    uint8_t row[8] {};
    std::memcpy(row, &c.pixel, size_t(c.bytes));
    EXPECT_EQ(convert({ c.format, 1, 1, 8, row, false }, 0), std::vector<uint32_t> { c.xrgb }) << c.name;
  }
  EXPECT_FALSE(device::wayland::snapshot_format_supported(fourcc('N', 'V', '1', '2')));
}

// A 3 × 2 buffer whose pixels are numbered 1 to 6 row by row.
struct TurnCase {
  int transform;
  bool y_invert;
  std::vector<uint32_t> screen; // row by row, of the turned size
};

TEST(SnapshotPixels, RowsAndTurnsAreUndone)
{
  const uint32_t buffer[6] = { 1, 2, 3, 4, 5, 6 };
  const TurnCase cases[] = {
    { 0, false, { 1, 2, 3, 4, 5, 6 } },
    { 0, true, { 4, 5, 6, 1, 2, 3 } },
    { 2, false, { 6, 5, 4, 3, 2, 1 } },    // 180
    { 1, false, { 4, 1, 5, 2, 6, 3 } },    // 90: 2 wide, 3 high
    { 3, false, { 3, 6, 2, 5, 1, 4 } },    // 270
    { 4, false, { 3, 2, 1, 6, 5, 4 } },    // flipped
    { 1, true, { 1, 4, 2, 5, 3, 6 } },     // 90, bottom-up rows
  };
  for (const TurnCase& c : cases)
    EXPECT_EQ(convert({ 1, 3, 2, 12, reinterpret_cast<const uint8_t*>(buffer), c.y_invert }, c.transform), c.screen)
        << "transform " << c.transform << (c.y_invert ? ", y inverted" : "");
}

}
