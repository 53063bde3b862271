/*
 * Gives a bitmap its pixel memory and palette, points its surface at both, and later hands that
 * memory back.
 */
#include "platform/gdi/objects.h"

#include <new>

namespace gdi {

namespace {
constexpr size_t max_bitmap_bytes = size_t(1) << 30;
}

bool Bitmap::allocate(PixelFormat format, int32_t width, int32_t height, RowOrder order, const uint32_t* colours,
    uint32_t colour_count)
{
  if (width <= 0 || height <= 0 || format == PixelFormat::Null)
    return false;
  size_t stride = padded_stride(format, width);
  // Dividing the limit by the height keeps the product below from overflowing.
  if (stride > max_bitmap_bytes / size_t(height))
    return false;
  try {
    storage.assign_zeroed(stride * size_t(height));
    palette.assign(colours, colours + colour_count);
  } catch (const std::bad_alloc&) {
    release();
    return false;
  }
  // The surface starts at the topmost visible row. Bottom-up rows lie in reverse, so 3 rows of 12
  // bytes start at byte 24 with step -12.
  uint8_t* top = order == RowOrder::TopDown ? storage.data() : storage.data() + stride * size_t(height - 1);
  ptrdiff_t step = order == RowOrder::TopDown ? ptrdiff_t(stride) : -ptrdiff_t(stride);
  surface = { top, step, width, height, format, palette.data(), uint32_t(palette.size()) };
  selected_into = 0;
  dib_section = false;
  stock = false;
  return true;
}

void Bitmap::release()
{
  storage.release();
  std::vector<uint32_t>().swap(palette);
  surface = {};
}

}
