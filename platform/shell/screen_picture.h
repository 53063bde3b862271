// Pictures given pixel by pixel (an image, the test pattern) and their way
// onto the screen through a DIB section of the graphics engine; and the way
// back: what a painting function draws, as pixels.
#pragma once

#include "platform/controls/look.h"
#include "platform/core/unique_handle.h"
#include "platform/win32.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace shell {

using UniqueBitmap = platform::UniqueHandle<HBITMAP, DeleteObject>;
using UniqueMemoryDC = platform::UniqueHandle<HDC, DeleteDC>;

using controls::Selection;

// Pixels 0x00RRGGBB, rows top-down.
struct PixelPicture {
  int width { 0 };
  int height { 0 };
  std::vector<uint32_t> pixels;
  uint32_t pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Copies the picture to (0, 0) of the context, within its clip, in one blit.
void paint_pixels(HDC dc, const PixelPicture& picture);

// What paint(dc) draws on a black picture of that size, in a picture of 16
// (565) or 32 bits a pixel.
PixelPicture render_picture(int width, int height, const std::function<void(HDC)>& paint, int depth = 32);

}
