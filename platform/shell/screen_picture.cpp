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

// A 16-bit 565 top-down DIB section, as the 16-bit screens hold pixels.
UniqueBitmap make_565_section(int width, int height)
{
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xf800;
  info.masks[1] = 0x07e0;
  info.masks[2] = 0x001f;
  void* memory = nullptr;
  return UniqueBitmap(CreateDIBSection(NULL, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, NULL, 0));
}

// Paints into a bitmap selected into a fresh memory context.
void paint_into(HBITMAP bitmap, const std::function<void(HDC)>& paint)
{
  UniqueMemoryDC memory(CreateCompatibleDC(NULL));
  Selection selected(memory.get(), bitmap);
  paint(memory.get());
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

PixelPicture render_picture(int width, int height, const std::function<void(HDC)>& paint, int depth)
{
  PixelPicture picture { std::max(width, 0), std::max(height, 0), {} };
  uint32_t* bits = nullptr;
  UniqueBitmap bitmap = make_dib_section(picture.width, picture.height, &bits);
  if (!bitmap || !bits)
    return PixelPicture {};
  std::fill_n(bits, size_t(picture.width) * size_t(picture.height), 0u);
  if (depth == 16) {
    // Painted in 565, where text blends with the stored colours, then
    // widened as the screen's pixels are.
    UniqueBitmap narrow = make_565_section(picture.width, picture.height);
    paint_into(narrow.get(), paint);
    paint_into(bitmap.get(), [&](HDC dc) {
      UniqueMemoryDC source(CreateCompatibleDC(NULL));
      Selection selected(source.get(), narrow.get());
      BitBlt(dc, 0, 0, picture.width, picture.height, source.get(), 0, 0, SRCCOPY);
    });
  } else {
    paint_into(bitmap.get(), paint);
  }
  picture.pixels.assign(bits, bits + size_t(picture.width) * size_t(picture.height));
  return picture;
}

}
