/*
 * Decodes packed bitmaps into top-row-first 0xRRGGBB pixels and draws one image out of such a
 * strip. A bitmap resource's bytes go from the lookup to the decoder, which checks the header and
 * every size before it reads a palette entry or a row. Drawing takes a block at a column offset
 * and relies on the strip's rows holding width times height entries, as the decoder leaves them.
 * No state is kept between calls.
 */
#include "platform/controls/toolbar_images.h"

#include "platform/controls/look.h"
#include "platform/core/unique_handle.h"
#include "platform/resources/resource_lookup.h"

#include <cstring>

namespace controls {
namespace {

// Joins single bytes, so the data needs no alignment.
uint32_t read_u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr int32_t MAX_SIDE = 4096;

// The bytes lie blue, green, red: 10 20 30 in hex become 0x302010. A fourth byte is ignored.
uint32_t rgb_of(const uint8_t* quad) { return uint32_t(quad[2]) << 16 | uint32_t(quad[1]) << 8 | quad[0]; }

uint32_t pixel_at(const uint8_t* row, int x, int bits, const std::vector<uint32_t>& palette)
{
  size_t index = 0;
  switch (bits) {
  case 1:
    // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
    index = (row[x / 8] >> (7 - x % 8)) & 1;
    break;
  case 4:
    index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    break;
  case 8:
    index = row[x];
    break;
  case 24:
    return rgb_of(row + size_t(x) * 3);
  default:
    return rgb_of(row + size_t(x) * 4);
  }
  // An index past a shortened palette gives black instead of reading outside it.
  return index < palette.size() ? palette[index] : 0;
}

}

std::optional<Pixels> decode_packed_bitmap(const uint8_t* data, size_t size)
{
  // The size test comes first, so the header's length is read only when its bytes are there.
  if (size < sizeof(BITMAPINFOHEADER) || read_u32(data) < sizeof(BITMAPINFOHEADER))
    return std::nullopt;
  uint32_t header_size = read_u32(data);
  int32_t width = int32_t(read_u32(data + 4));
  int32_t height = int32_t(read_u32(data + 8));
  int bits = read_u16(data + 14);
  uint32_t compression = read_u32(data + 16);
  uint32_t used = read_u32(data + 32);
  bool top_down = height < 0;
  // INT32_MIN has no positive counterpart in 32 bits; the 0 put in its place is refused below.
  if (top_down)
    height = height == INT32_MIN ? 0 : -height;
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || compression != BI_RGB
      || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || header_size > size)
    return std::nullopt;
  // A count of 0 means the full palette for the depth, so 4 bits give 16 entries.
  size_t colours = bits <= 8 ? (used ? used : size_t(1) << bits) : 0;
  if (colours > 256)
    return std::nullopt;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
  size_t stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
  size_t rows_at = header_size + colours * 4;
  // The first test keeps the subtraction in the second from wrapping round.
  if (rows_at > size || stride * size_t(height) > size - rows_at)
    return std::nullopt;
  std::vector<uint32_t> palette;
  for (size_t i = 0; i < colours; ++i)
    palette.push_back(rgb_of(data + header_size + i * 4));
  Pixels pixels { width, height, std::vector<uint32_t>(size_t(width) * size_t(height)) };
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = data + rows_at + stride * size_t(top_down ? y : height - 1 - y);
    for (int32_t x = 0; x < width; ++x)
      pixels.rows[size_t(y) * size_t(width) + size_t(x)] = pixel_at(row, x, bits, palette);
  }
  return pixels;
}

std::optional<Pixels> load_bitmap_pixels(HINSTANCE module, UINT_PTR id)
{
  auto found = resources::find_resource(module, RT_BITMAP, MAKEINTRESOURCEW(id));
  if (!found)
    return std::nullopt;
  return decode_packed_bitmap(found->entry->data, found->entry->size);
}

void draw_image(HDC dc, int x, int y, const Pixels& strip, int source_x, int width, int height, COLORREF face)
{
  if (width <= 0 || height <= 0 || source_x < 0 || source_x + width > strip.width || height > strip.height)
    return;
  BITMAPINFO info {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, the same row order as the strip.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  platform::UniqueHandle<HBITMAP, DeleteObject> bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap)
    return;
  // Taken from the whole strip, not from the block at source_x, so all its images share one
  // background.
  uint32_t background = strip.rows.empty() ? 0 : strip.rows[0];
  uint32_t face_rgb = (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF); // COLORREF is 0x00BBGGRR
  auto* out = static_cast<uint32_t*>(bits);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      uint32_t pixel = strip.rows[size_t(row) * size_t(strip.width) + size_t(source_x + column)];
      out[size_t(row) * size_t(width) + size_t(column)] = pixel == background ? face_rgb : pixel;
    }
  // Declared after the bitmap and so destroyed before it: a bitmap must not be deleted while a
  // context still holds it.
  platform::UniqueHandle<HDC, DeleteDC> memory(CreateCompatibleDC(dc));
  Selection selected(memory.get(), bitmap.get());
  BitBlt(dc, x, y, width, height, memory.get(), 0, 0, SRCCOPY);
}

}
