/*
 * Copies a canvas into a temporary 32-bit DIB section, then blits that to the context's origin.
 */
#include "platform/shell/paint_picture.h"

#include <cstring>

namespace shell {

void paint_picture(HDC dc, const Canvas& picture)
{
  BITMAPINFO info {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width();
  info.bmiHeader.biHeight = -picture.height(); // top-down, like the canvas
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // Rows of 32-bit pixels carry no padding, so one memcpy can fill the section.
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  if (!bitmap)
    return;
  // A 32-bit DIB pixel is blue, green, red, unused in memory: 0x00RRGGBB.
  std::memcpy(bits, picture.pixels().data(), picture.pixels().size() * sizeof(uint32_t));
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(dc, 0, 0, picture.width(), picture.height(), memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory context first, since GDI won't delete one still selected.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

}
