/*
 * Turns a DIB header into a layout and a layout into a bitmap behind a handle. read_dib_layout
 * accepts or refuses the header, create_dib_bitmap takes a slot and allocates pixels and palette,
 * and create_bitmap_from_dib runs both and copies the pixels in. Later steps rely on the limits
 * the first one sets, such as the size of the colour table.
 */
#include "platform/gdi/dib.h"

#include "platform/gdi/tables.h"

#include <cstring>

namespace gdi {
namespace {

// Filled by a plain memory copy, so the order of the fields must stay red, green, blue.
struct Masks {
  uint32_t red, green, blue;
};

PixelFormat bitfields_format(uint32_t bits, const void* after_header)
{
  if (!after_header)
    return PixelFormat::Null;
  Masks masks;
  std::memcpy(&masks, after_header, sizeof masks);
  if (bits == 16 && masks.red == 0xf800 && masks.green == 0x07e0 && masks.blue == 0x001f)
    return PixelFormat::Rgb565;
  if (bits == 32 && masks.red == 0xff0000 && masks.green == 0x00ff00 && masks.blue == 0x0000ff)
    return PixelFormat::Xrgb8888;
  return PixelFormat::Null;
}

// Headers of 52 bytes and more hold the masks themselves, right after the
// fields of BITMAPINFOHEADER; the plain header has them after it.
const void* masks_of(const BITMAPINFOHEADER& header, const void* after_header)
{
  return header.biSize >= sizeof(BITMAPINFOHEADER) + sizeof(Masks) ? reinterpret_cast<const uint8_t*>(&header + 1) : after_header;
}

PixelFormat rgb_format(uint32_t bits)
{
  switch (bits) {
  case 1: return PixelFormat::Palette1;
  case 4: return PixelFormat::Palette4;
  case 8: return PixelFormat::Palette8;
  case 24: return PixelFormat::Bgr888;
  case 32: return PixelFormat::Xrgb8888;
  default: return PixelFormat::Null; // 16-bit 555 is not read
  }
}

}

bool read_dib_layout(const BITMAPINFOHEADER& header, const void* after_header, DibLayout* out)
{
  // INT32_MIN is refused because negating it below would overflow.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biWidth <= 0 || header.biHeight == 0
      || header.biHeight == INT32_MIN)
    return false;
  // Built apart from *out, which stays untouched on failure. A compression other than the two
  // handled leaves the format at Null and is refused.
  DibLayout layout;
  if (header.biCompression == BI_RGB)
    layout.format = rgb_format(header.biBitCount);
  else if (header.biCompression == BI_BITFIELDS)
    layout.format = bitfields_format(header.biBitCount, masks_of(header, after_header));
  if (layout.format == PixelFormat::Null)
    return false;
  layout.width = header.biWidth;
  // A negative height marks top-down rows: -48 means 48 rows, the top one first.
  layout.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  layout.order = header.biHeight < 0 ? RowOrder::TopDown : RowOrder::BottomUp;
  if (header.biBitCount <= 8) {
    uint32_t full = 1u << header.biBitCount;
    // Zero or an oversized count means a full table: at 4 bits, 10 gives 10, while 0 or 20 gives
    // 16. The result never exceeds 256, which the fixed palette array in create_dib_bitmap depends
    // on.
    layout.colours = header.biClrUsed && header.biClrUsed < full ? header.biClrUsed : full;
  }
  *out = layout;
  return true;
}

uint64_t create_dib_bitmap(const DibLayout& layout, const RGBQUAD* colours, Bitmap** out)
{
  uint32_t palette[256];
  for (uint32_t i = 0; i < layout.colours; ++i)
    palette[i] = (uint32_t(colours[i].rgbRed) << 16) | (uint32_t(colours[i].rgbGreen) << 8) | colours[i].rgbBlue;
  Bitmap* bitmap = nullptr;
  uint64_t handle = tables().bitmaps.allocate(&bitmap);
  if (!handle)
    return 0;
  // The slot is already taken at this point, so a failed allocation has to give the handle back.
  if (!bitmap->allocate(layout.format, layout.width, layout.height, layout.order, palette, layout.colours)) {
    tables().bitmaps.release(handle);
    return 0;
  }
  *out = bitmap;
  return handle;
}

HBITMAP create_bitmap_from_dib(const BITMAPINFOHEADER* header, const RGBQUAD* colours, const void* bits)
{
  DibLayout layout;
  // The same pointer serves as masks or as colour table; null is refused when the layout has
  // palette entries.
  if (!header || !bits || !read_dib_layout(*header, colours, &layout) || (layout.colours && !colours))
    return nullptr;
  Bitmap* bitmap = nullptr;
  uint64_t handle = create_dib_bitmap(layout, colours, &bitmap);
  // Rows need no reordering, since the sign of the surface's stride carries the row order. The
  // caller's pixels must be padded to four bytes per row and fill the whole storage.
  if (handle)
    std::memcpy(bitmap->storage.data(), bits, bitmap->storage.size());
  return platform::handle_cast<HBITMAP>(handle);
}

}
