#include "platform/shell/screen_picture.h"

#include <algorithm>

namespace shell {
namespace {

// A 32-bit top-down DIB section; a 32-bit DIB pixel is blue, green, red,
// unused in memory, which is 0x00RRGGBB.
UniqueBitmap make_dib_section(int width, int height, uint32_t** bits)
{
  BITMAPINFO info {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &memory, NULL, 0));
  *bits = static_cast<uint32_t*>(memory);
  return bitmap;
}

}

void paint_pixels(HDC dc, const PixelPicture& picture)
{
  uint32_t* bits = nullptr;
  UniqueBitmap bitmap = make_dib_section(picture.width, picture.height, &bits);
  if (!bitmap || !bits)
    return;
  std::copy(picture.pixels.begin(), picture.pixels.end(), bits);
  UniqueMemoryDC memory(CreateCompatibleDC(dc));
  Selection selected(memory.get(), bitmap.get());
  BitBlt(dc, 0, 0, picture.width, picture.height, memory.get(), 0, 0, SRCCOPY);
}

PixelPicture render_picture(int width, int height, const std::function<void(HDC)>& paint)
{
  PixelPicture picture { std::max(width, 0), std::max(height, 0), {} };
  uint32_t* bits = nullptr;
  UniqueBitmap bitmap = make_dib_section(picture.width, picture.height, &bits);
  if (!bitmap || !bits)
    return PixelPicture {};
  std::fill_n(bits, size_t(picture.width) * size_t(picture.height), 0u);
  {
    UniqueMemoryDC memory(CreateCompatibleDC(NULL));
    Selection selected(memory.get(), bitmap.get());
    paint(memory.get());
  }
  picture.pixels.assign(bits, bits + size_t(picture.width) * size_t(picture.height));
  return picture;
}

}
