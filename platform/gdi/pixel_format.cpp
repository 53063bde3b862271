// The per-format primitive table. Each format is a small traits struct
// (load and store one native pixel, convert it to and from XRGB); the table
// entries are generic loops instantiated for each.
#include "platform/gdi/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace gdi {
namespace {

// The palette entry nearest to a colour (exact matches first).
uint32_t nearest_index(const Surface& surface, uint32_t xrgb)
{
  // The strict comparison below lets the lowest index win a tie, and an empty palette yields 0.
  // The largest distance, 3 * 255 * 255 = 195075, fits easily.
  uint32_t best = 0, best_distance = UINT32_MAX;
  for (uint32_t i = 0; i < surface.palette_size; ++i) {
    uint32_t entry = surface.palette[i];
    int dr = int((entry >> 16) & 0xff) - int((xrgb >> 16) & 0xff);
    int dg = int((entry >> 8) & 0xff) - int((xrgb >> 8) & 0xff);
    int db = int(entry & 0xff) - int(xrgb & 0xff);
    uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
      if (distance == 0)
        break;
    }
  }
  return best;
}

// A pixel may hold an index past the end of a short palette; it reads as black instead of reading
// beyond the array.
uint32_t palette_entry(const Surface& surface, uint32_t index)
{
  return index < surface.palette_size ? surface.palette[index] & 0xffffff : 0;
}

// Pixels smaller than a byte, packed with the leftmost one in the highest bits. Columns must not
// be negative, as the arithmetic is unsigned.
template <int Bits>
struct PaletteTraits {
  static constexpr uint32_t per_byte = 8 / Bits;
  static constexpr uint32_t mask = (1u << Bits) - 1;
  // At 1 bit, x = 10 lies in byte 1 and is shifted by 7 - 2 = 5; at 4 bits, x = 3 lies in byte 1
  // with shift 0.
  static uint32_t shift(int32_t x) { return (per_byte - 1 - uint32_t(x) % per_byte) * Bits; }
  static uint32_t load(const uint8_t* row, int32_t x) { return (row[x / per_byte] >> shift(x)) & mask; }
  static void store(uint8_t* row, int32_t x, uint32_t v)
  {
    uint8_t& byte = row[x / per_byte];
    // Clears this pixel's bits before setting them, so its neighbours in the byte survive: storing
    // 0xA at x = 0 over 0x35 gives 0xA5 at 4 bits.
    byte = uint8_t((byte & ~(mask << shift(x))) | ((v & mask) << shift(x)));
  }
  static uint32_t to_native(const Surface& s, uint32_t xrgb) { return nearest_index(s, xrgb); }
  static uint32_t to_xrgb(const Surface& s, uint32_t v) { return palette_entry(s, v); }
};

// One pixel fills a whole byte here, so neither shift nor mask is needed.
template <>
struct PaletteTraits<8> {
  static uint32_t load(const uint8_t* row, int32_t x) { return row[x]; }
  static void store(uint8_t* row, int32_t x, uint32_t v) { row[x] = uint8_t(v); }
  static uint32_t to_native(const Surface& s, uint32_t xrgb) { return nearest_index(s, xrgb); }
  static uint32_t to_xrgb(const Surface& s, uint32_t v) { return palette_entry(s, v); }
};

// Accesses the row as 16-bit units; strides from padded_stride are multiples of four, which keeps
// rows aligned if the first one is.
struct Rgb565Traits {
  static uint32_t load(const uint8_t* row, int32_t x) { return reinterpret_cast<const uint16_t*>(row)[x]; }
  static void store(uint8_t* row, int32_t x, uint32_t v) { reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v); }
  static uint32_t to_native(const Surface&, uint32_t xrgb) { return xrgb_to_rgb565(xrgb); }
  static uint32_t to_xrgb(const Surface&, uint32_t v) { return rgb565_to_xrgb(v); }
};

struct Bgr888Traits {
  static uint32_t load(const uint8_t* row, int32_t x)
  {
    const uint8_t* p = row + ptrdiff_t(x) * 3;
    // Blue comes first in memory and ends up in the low byte, so the native value already has the
    // XRGB layout and conversion only masks the top byte.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  }
  static void store(uint8_t* row, int32_t x, uint32_t v)
  {
    uint8_t* p = row + ptrdiff_t(x) * 3;
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
  }
  static uint32_t to_native(const Surface&, uint32_t xrgb) { return xrgb & 0xffffff; }
  static uint32_t to_xrgb(const Surface&, uint32_t v) { return v & 0xffffff; }
};

// load returns the unused top byte as stored; to_xrgb clears it, so compare colours after
// conversion rather than as raw values.
struct Xrgb8888Traits {
  static uint32_t load(const uint8_t* row, int32_t x) { return reinterpret_cast<const uint32_t*>(row)[x]; }
  static void store(uint8_t* row, int32_t x, uint32_t v) { reinterpret_cast<uint32_t*>(row)[x] = v; }
  static uint32_t to_native(const Surface&, uint32_t xrgb) { return xrgb & 0xffffff; }
  static uint32_t to_xrgb(const Surface&, uint32_t v) { return v & 0xffffff; }
};

// Returns the stored value, such as a palette index, and not a colour.
template <typename T>
uint32_t get_native(const Surface& s, int32_t x, int32_t y) { return T::load(s.row(y), x); }

// Works pixel by pixel for formats without a faster fill. It does no clipping, so the rectangle
// must already lie inside the surface.
template <typename T>
void fill(const Surface& s, const IntRect& r, uint32_t native)
{
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* row = s.row(y);
    for (int32_t x = r.left; x < r.right; ++x)
      T::store(row, x, native);
  }
}

template <typename Pixel>
void fill_words(const Surface& s, const IntRect& r, uint32_t native)
{
  // Has to come before the row address is formed and before the width is used as a count.
  if (r.empty())
    return;
  Pixel pixel = Pixel(native);
  uint8_t* row = s.row(r.top) + sizeof(Pixel) * size_t(r.left);
  if (r.right - r.left == 1) { // a vertical line, such as an outline's side
    // Stepping by the stride moves down one visible row, backwards in memory when the surface is
    // bottom-up.
    for (int32_t y = r.top; y < r.bottom; ++y, row += s.stride)
      std::memcpy(row, &pixel, sizeof pixel);
    return;
  }
  for (int32_t y = r.top; y < r.bottom; ++y, row += s.stride)
    std::fill_n(reinterpret_cast<Pixel*>(row), r.right - r.left, pixel);
}

// One byte is one pixel, so memset can fill a row. The rectangle must not be inverted: a negative
// width would turn into a huge size.
void fill_bytes(const Surface& s, const IntRect& r, uint32_t native)
{
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memset(s.row(y) + r.left, int(native & 0xff), size_t(r.right - r.left));
}

// Delivers XRGB whatever the format; the caller keeps x to x + count inside the row.
template <typename T>
void read_row(const Surface& s, int32_t x, int32_t y, int32_t count, uint32_t* out)
{
  const uint8_t* row = s.row(y);
  for (int32_t i = 0; i < count; ++i)
    out[i] = T::to_xrgb(s, T::load(row, x + i));
}

template <typename T>
void write_row(const Surface& s, int32_t x, int32_t y, int32_t count, const uint32_t* in)
{
  uint8_t* row = s.row(y);
  for (int32_t i = 0; i < count; ++i)
    T::store(row, x + i, T::to_native(s, in[i]));
}

// Palette rows convert through a one-entry cache: images repeat colours.
template <typename T>
void write_palette_row(const Surface& s, int32_t x, int32_t y, int32_t count, const uint32_t* in)
{
  uint8_t* row = s.row(y);
  // Seeding with colour 0 and its true index means a row that starts black needs no special case.
  // A row of colours A, A, B costs three palette searches, counting the seed, instead of one per
  // pixel. The cache lasts for one call, so a palette changed between calls cannot leave it stale.
  uint32_t last_colour = 0, last_index = T::to_native(s, 0);
  for (int32_t i = 0; i < count; ++i) {
    if (in[i] != last_colour) {
      last_colour = in[i];
      last_index = T::to_native(s, last_colour);
    }
    T::store(row, x + i, last_index);
  }
}

// Fill and Write default to the generic loops, and a format names a replacement only where it has
// one. The values below are positional, so their order must follow the fields of FormatOps.
template <typename T, void (*Fill)(const Surface&, const IntRect&, uint32_t) = fill<T>,
    void (*Write)(const Surface&, int32_t, int32_t, int32_t, const uint32_t*) = write_row<T>>
constexpr FormatOps make_ops(uint32_t bits)
{
  return { bits, T::to_native, T::to_xrgb, get_native<T>, Fill, read_row<T>, Write };
}

uint32_t null_convert(const Surface&, uint32_t) { return 0; }
uint32_t null_get(const Surface&, int32_t, int32_t) { return 0; }
void null_fill(const Surface&, const IntRect&, uint32_t) { }
// Still writes zeros, so that a caller's buffer is not left unset.
void null_read(const Surface&, int32_t, int32_t, int32_t count, uint32_t* out) { std::fill_n(out, count, 0u); }
void null_write(const Surface&, int32_t, int32_t, int32_t, const uint32_t*) { }

// Indexed by the PixelFormat value, so entries must stand in the order of the enumerators; the
// assertion below checks only their number. The 1- and 4-bit entries spell out the default fill
// because the writer is the parameter after it.
constexpr FormatOps table[] = {
  { 0, null_convert, null_convert, null_get, null_fill, null_read, null_write },
  make_ops<PaletteTraits<1>, fill<PaletteTraits<1>>, write_palette_row<PaletteTraits<1>>>(1),
  make_ops<PaletteTraits<4>, fill<PaletteTraits<4>>, write_palette_row<PaletteTraits<4>>>(4),
  make_ops<PaletteTraits<8>, fill_bytes, write_palette_row<PaletteTraits<8>>>(8),
  make_ops<Rgb565Traits, fill_words<uint16_t>>(16),
  make_ops<Bgr888Traits>(24),
  make_ops<Xrgb8888Traits, fill_words<uint32_t>>(32),
};
static_assert(std::size(table) == size_t(PixelFormat::Count));

}

const FormatOps& format_ops(PixelFormat format)
{
  // A value outside the enumeration falls back to entry 0, whose operations draw nothing and read
  // zeros.
  return table[size_t(format) < std::size(table) ? size_t(format) : 0];
}

uint32_t bytes_per_pixel(PixelFormat format)
{
  uint32_t bits = format_ops(format).bits_per_pixel;
  // Zero stands for formats whose pixels share a byte, and also for Null; 24 bits gives 3.
  return bits % 8 == 0 ? bits / 8 : 0;
}

size_t padded_stride(PixelFormat format, int32_t width)
{
  // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 4 units
  // or 16 bytes.
  return ((size_t(width) * format_ops(format).bits_per_pixel + 31) / 32) * 4;
}

// Tells whether stored values mean the same colours on both surfaces. Formats below one byte per
// pixel report false even for identical surfaces.
bool same_pixels(const Surface& source, const Surface& target)
{
  if (source.format != target.format || bytes_per_pixel(source.format) == 0)
    return false;
  if (source.format != PixelFormat::Palette8)
    return true;
  // Equal indexes mean equal colours only under equal palettes. Comparing the sizes first keeps
  // std::equal within the target's palette.
  return source.palette_size == target.palette_size
      && std::equal(source.palette, source.palette + source.palette_size, target.palette);
}

}
