/*
 * Moves pictures between pixel arrays and device contexts, with a DIB section as the memory both
 * sides can reach. One direction copies the pixels into a section and blits that to the context;
 * the other lets a painting function draw into a section and reads the pixels back. Bitmaps and
 * memory contexts live in owning handles, so an early return frees what was made so far.
 */
#include "platform/shell/screen_picture.h"

#include <algorithm>

namespace shell {
namespace {

// A top-down DIB section of 32 bits a pixel (blue, green, red, unused in
// memory, which is 0x00RRGGBB) or of 16 (565, as the 16-bit screens hold
// pixels).
UniqueBitmap make_dib_section(int width, int height, void** bits, int depth = 32)
{
  // BITMAPINFO has room for a single colour entry, while BI_BITFIELDS wants three masks straight
  // after the header, so the two are laid out together here. With BI_RGB the masks go unread.
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes row 0 the top one, the order PixelPicture keeps.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(depth == 16 ? 16 : 32);
  info.header.biCompression = depth == 16 ? BI_BITFIELDS : BI_RGB;
  info.masks[0] = 0xf800;
  info.masks[1] = 0x07e0;
  info.masks[2] = 0x001f;
  return UniqueBitmap(CreateDIBSection(NULL, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, NULL, 0));
}

UniqueBitmap make_dib_section(int width, int height, uint32_t** bits)
{
  void* memory = nullptr;
  UniqueBitmap bitmap = make_dib_section(width, height, &memory);
  *bits = static_cast<uint32_t*>(memory);
  return bitmap;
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
  // At 32 bits a row has no padding, so one run covers the whole section; pixels must hold no more
  // than width * height values.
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
    void* narrow_bits = nullptr;
    UniqueBitmap narrow = make_dib_section(picture.width, picture.height, &narrow_bits, 16);
    paint_into(narrow.get(), paint);
    paint_into(bitmap.get(), [&](HDC dc) {
      UniqueMemoryDC source(CreateCompatibleDC(NULL));
      Selection selected(source.get(), narrow.get());
      BitBlt(dc, 0, 0, picture.width, picture.height, source.get(), 0, 0, SRCCOPY);
    });
  } else {
    paint_into(bitmap.get(), paint);
  }
  // Copied out before the return, since the bits belong to the section and go with it.
  picture.pixels.assign(bits, bits + size_t(picture.width) * size_t(picture.height));
  return picture;
}

}
