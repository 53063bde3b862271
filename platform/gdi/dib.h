// Device-independent bitmaps: reading their headers, and making bitmaps
// from them (DIB sections, and the bitmaps of the program's resources).
#pragma once

#include "platform/gdi/objects.h"
#include "platform/win32/gdi.h"

namespace gdi {

struct DibLayout {
  PixelFormat format { PixelFormat::Null };
  int32_t width { 0 };
  int32_t height { 0 };
  RowOrder order { RowOrder::BottomUp };
  uint32_t colours { 0 }; // palette entries that follow the header
};

// Checks the header (and, for BI_BITFIELDS, the three masks that follow
// it) and says how the pixels are laid out. Handled: 1-, 4- and 8-bit
// palettes, 24-bit, 32-bit, and 565 or 888 bit fields. `after_header` is
// what follows the header (masks or colours).
bool read_dib_layout(const BITMAPINFOHEADER& header, const void* after_header, DibLayout* out);

// A bitmap holding a copy of a DIB as the resource loader finds it: the
// header, its colour table (or masks) and the pixels in DIB row order.
// The header may be larger than BITMAPINFOHEADER (its biSize says how
// large); `colours` points at what follows it. Returns none on a layout
// this engine does not read.
HBITMAP create_bitmap_from_dib(const BITMAPINFOHEADER* header, const RGBQUAD* colours, const void* bits);

// A new bitmap of the layout with zeroed pixels, or 0.
uint64_t create_dib_bitmap(const DibLayout& layout, const RGBQUAD* colours, Bitmap** out);

}
