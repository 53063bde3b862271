/*
 * Works out pixel by pixel which screen the lens should give for a snapshot, and compares it with
 * an actual one. expectedLensScreen places the lens with lensBox, fills it with magnified snapshot
 * pixels and then draws the border over them. Places without a source pixel are marked in
 * dontCare, which compareScreens skips. Coordinates are 64-bit, so that products with the zoom do
 * not overflow.
 */
#include "tests/support/lens_reference.h"

#include <algorithm>
#include <sstream>

namespace testenv {
namespace {

struct Box {
  int64_t left, top, right, bottom; // inclusive
};

Box lensBox(const LensOptions& o, int64_t ax, int64_t ay, int64_t width, int64_t height)
{
  if (o.docking == 0) {
    // The lens goes to the top when the anchor lies below that band, otherwise to the bottom: on
    // 320 rows with a lens of 160, an anchor at 200 gives rows 1 to 160, one at 100 gives rows 159
    // to 319.
    if (ay > o.lensHeight)
      return { 1, 1, width - 1, o.lensHeight };
    return { 1, height - o.lensHeight - 1, width - 1, height - 1 };
  }
  if (o.docking == 1) {
    if (ax > o.lensWidth)
      return { 1, 1, o.lensWidth, height - 1 };
    return { width - o.lensWidth - 2, 1, width - 1, height - 1 };
  }
  int64_t left = ax - o.lensWidth / 2;
  int64_t top = ay - o.lensHeight / 2;
  return { left, top, left + o.lensWidth - 1, top + o.lensHeight - 1 };
}

void setPixel(device::Image& image, int64_t x, int64_t y, uint8_t value)
{
  if (x < 0 || y < 0 || x >= image.width || y >= image.height)
    return;
  uint8_t* p = &image.rgb[size_t(y * image.width + x) * 3];
  p[0] = p[1] = p[2] = value;
}

// A one-pixel outline on the end-exclusive box (left, top, right, bottom).
void outline(device::Image& image, int64_t left, int64_t top, int64_t right, int64_t bottom, uint8_t value)
{
  for (int64_t x = left; x < right; ++x) {
    setPixel(image, x, top, value);
    setPixel(image, x, bottom - 1, value);
  }
  for (int64_t y = top; y < bottom; ++y) {
    setPixel(image, left, y, value);
    setPixel(image, right - 1, y, value);
  }
}

// Rounds down below zero too: -1 / 2 gives -1, where plain division gives 0 and would take a place
// left of the snapshot for column 0.
int64_t floorDiv(int64_t a, int64_t b)
{
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}

ExpectedScreen expectedLensScreen(const device::Image& snapshot, const LensOptions& o, int32_t anchorX,
    int32_t anchorY)
{
  const int64_t width = snapshot.width, height = snapshot.height, z = o.zoom;
  ExpectedScreen expected { snapshot, std::vector<uint8_t>(size_t(width * height), 0) };
  Box lens = lensBox(o, anchorX, anchorY, width, height);

  // Source x is (x - ox) / z. With z = 2 and ax = 100, ox is -100, so x = 100 shows source 100:
  // the anchor stays in place.
  int64_t ax = anchorX, ay = anchorY, ox = (1 - z) * ax, oy = (1 - z) * ay;
  if (o.docking == 0) {
    // Limits the first source row so that the lens ends within the snapshot: 320 rows, a lens of
    // 160 and z = 2 allow at most 240. The offset then puts that row at the top of the lens.
    ay = std::min<int64_t>(ay, height - o.lensHeight / z);
    oy = lens.top - ay * z;
  } else if (o.docking == 1) {
    ax = std::min<int64_t>(ax, width - o.lensWidth / z);
    ox = lens.left - ax * z;
  }

  for (int64_t y = std::max<int64_t>(lens.top, 0); y <= std::min(lens.bottom, height - 1); ++y) {
    for (int64_t x = std::max<int64_t>(lens.left, 0); x <= std::min(lens.right, width - 1); ++x) {
      int64_t sx = floorDiv(x - ox, z), sy = floorDiv(y - oy, z);
      size_t at = size_t(y * width + x);
      if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
        expected.dontCare[at] = 1;
        continue;
      }
      for (int c = 0; c < 3; ++c)
        expected.image.rgb[at * 3 + c] = snapshot.rgb[size_t(sy * width + sx) * 3 + c];
    }
  }
  if (o.border) {
    // The inclusive right and bottom serve as exclusive ends here, so a box from 40 to 159 gets
    // black columns at 40 and 158 and white ones at 42 and 156.
    outline(expected.image, lens.left, lens.top, lens.right, lens.bottom, 0);
    outline(expected.image, lens.left + 2, lens.top + 2, lens.right - 2, lens.bottom - 2, 255);
    for (int64_t y = 0; y < height; ++y)
      for (int64_t x = 0; x < width; ++x) {
        // Border pixels are known even where the picture beneath them is not, so their marks are
        // cleared. The conditions repeat the geometry of the two outlines and must change with
        // them.
        bool onBlack = (x == lens.left || x == lens.right - 1) && y >= lens.top && y < lens.bottom;
        onBlack |= (y == lens.top || y == lens.bottom - 1) && x >= lens.left && x < lens.right;
        bool onWhite = (x == lens.left + 2 || x == lens.right - 3) && y >= lens.top + 2 && y < lens.bottom - 2;
        onWhite |= (y == lens.top + 2 || y == lens.bottom - 3) && x >= lens.left + 2 && x < lens.right - 2;
        if (onBlack || onWhite)
          expected.dontCare[size_t(y * width + x)] = 0;
      }
  }
  return expected;
}

// An empty result means a match; otherwise the text gives the number of differing pixels and the
// place and colours of the first.
std::string compareScreens(const device::Image& actual, const ExpectedScreen& expected)
{
  if (actual.width != expected.image.width || actual.height != expected.image.height)
    return "sizes differ";
  size_t differing = 0;
  std::ostringstream first;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      size_t at = size_t(y * actual.width + x);
      if (!expected.dontCare.empty() && expected.dontCare[at])
        continue;
      const uint8_t* a = &actual.rgb[at * 3];
      const uint8_t* e = &expected.image.rgb[at * 3];
      if (a[0] == e[0] && a[1] == e[1] && a[2] == e[2])
        continue;
      if (differing++ == 0)
        first << " first at (" << x << ", " << y << "): got " << int(a[0]) << "," << int(a[1]) << "," << int(a[2])
              << " expected " << int(e[0]) << "," << int(e[1]) << "," << int(e[2]);
    }
  if (differing == 0)
    return "";
  return std::to_string(differing) + " pixels differ;" + first.str();
}

std::string compareScreens(const device::Image& actual, const device::Image& expected)
{
  return compareScreens(actual, ExpectedScreen { expected, {} });
}

device::Image withMenuBarBand(const device::Image& screen, const device::Image& bottom)
{
  device::Image result = screen;
  size_t row = size_t(screen.width) * 3;
  // For a screen shorter than the band this is 0, and the whole of bottom is taken.
  size_t from = size_t(std::max(0, screen.height - MENU_BAR_ROWS)) * row;
  if (bottom.width == screen.width && bottom.height == screen.height)
    std::copy(bottom.rgb.begin() + long(from), bottom.rgb.end(), result.rgb.begin() + long(from));
  return result;
}

}
