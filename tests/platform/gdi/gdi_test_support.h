// Canvases in every pixel format the engine draws on, read back through the
// engine's own surfaces, for the graphics tests.
#pragma once

#include "platform/device/device.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/tables.h"
#include "platform/win32/gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace gdi_test {

// The first two draw on the device's screen, the other three on a bitmap in a memory context.
enum class Format { Screen565, Screen8888, Dib24BottomUp, Dib32TopDown, Palette8 };

// Drives the tests that run over every format. A new format also needs a name in name_of and a
// branch in Canvas or make_bitmap.
inline const Format all_formats[] = { Format::Screen565, Format::Screen8888, Format::Dib24BottomUp, Format::Dib32TopDown,
  Format::Palette8 };
inline const Format screen_formats[] = { Format::Screen565, Format::Screen8888 };

// The names become part of test names, so they must be unique and hold only letters, digits or
// underscores.
inline std::string name_of(Format format)
{
  switch (format) {
  case Format::Screen565: return "Screen565";
  case Format::Screen8888: return "Screen8888";
  case Format::Dib24BottomUp: return "Dib24BottomUp";
  case Format::Dib32TopDown: return "Dib32TopDown";
  case Format::Palette8: return "Palette8";
  }
  return "?";
}

// Replaces the one device that all screen contexts draw on, so a second screen canvas changes the
// size and format under the first.
inline void use_screen(int width, int height, device::ScreenFormat format)
{
  device::DeviceConfig config;
  config.width = width;
  config.height = height;
  config.format = format;
  config.shell = false;
  config.folder = std::string(VITRELO_TEST_TMP) + "/gdi-device";
  device::configure(config);
}

// An 8-bit palette of a 6 x 6 x 6 colour cube and greys: black, white and
// the primaries are exact.
inline std::vector<RGBQUAD> cube_palette()
{
  // RGBQUAD lists blue, green, red. Steps of 51 run from 0 to 5 * 51 = 255, which is why the
  // extremes are exact. The cube takes 216 entries.
  std::vector<RGBQUAD> colours;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colours.push_back({ BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0 });
  // Fills the remaining 40 entries; the last grey is 8 + 39 * 6 = 242, which still fits a byte.
  for (int i = 0; colours.size() < 256; ++i)
    colours.push_back({ BYTE(8 + i * 6), BYTE(8 + i * 6), BYTE(8 + i * 6), 0 });
  return colours;
}

// Something to draw on: the screen itself (via GetDC(NULL)) for the screen
// formats, else a memory context holding a bitmap of the format.
class Canvas {
public:
  Canvas(Format format, int width, int height)
      : m_format(format)
  {
    // m_bitmap stays null for the screen formats, and the destructor and surface() tell the two
    // kinds apart by that.
    if (format == Format::Screen565 || format == Format::Screen8888) {
      use_screen(width, height, format == Format::Screen565 ? device::ScreenFormat::Rgb565 : device::ScreenFormat::Xrgb8888);
      m_dc = GetDC(nullptr);
      return;
    }
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = make_bitmap(format, width, height);
    m_displaced = SelectObject(m_dc, m_bitmap);
  }
  ~Canvas()
  {
    if (m_bitmap) {
      // The bitmap must leave the context before DeleteObject, which refuses a selected one.
      SelectObject(m_dc, m_displaced);
      DeleteObject(m_bitmap);
      DeleteDC(m_dc);
    } else {
      ReleaseDC(nullptr, m_dc);
    }
  }
  // A copy would release the same handles twice.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return m_dc; }
  Format format() const { return m_format; }
  // Looked up afresh on each call, so a screen canvas follows the device when it is replaced.
  gdi::Surface surface() const
  {
    return m_bitmap ? gdi::tables().bitmaps.find(m_bitmap)->surface : gdi::screen_surface();
  }
  int width() const { return surface().width; }
  int height() const { return surface().height; }

  // Reads and writes pixels directly, past clip and counters.
  COLORREF pixel(int x, int y) const
  {
    gdi::Surface s = surface();
    const gdi::FormatOps& ops = gdi::format_ops(s);
    return gdi::xrgb_to_colorref(ops.to_xrgb(s, ops.get_native(s, x, y)));
  }
  void put(int x, int y, COLORREF colour) const
  {
    gdi::Surface s = surface();
    const gdi::FormatOps& ops = gdi::format_ops(s);
    // The rectangle is end-exclusive, so adding 1 to each side covers exactly one pixel.
    ops.fill(s, { x, y, x + 1, y + 1 }, ops.to_native(s, gdi::colorref_to_xrgb(colour)));
  }
  // What a colour becomes once stored in this canvas.
  COLORREF stored(COLORREF colour) const
  {
    // Converts to the native value and back without touching a pixel. A 16-bit or palette canvas
    // cannot hold every 24-bit colour, so tests compare with this instead of the colour they asked
    // for.
    gdi::Surface s = surface();
    const gdi::FormatOps& ops = gdi::format_ops(s);
    return gdi::xrgb_to_colorref(ops.to_xrgb(s, ops.to_native(s, gdi::colorref_to_xrgb(colour))));
  }
  void fill(const std::function<COLORREF(int, int)>& colour) const
  {
    // Goes row by row from the left, so a callback that draws random numbers gives the same
    // picture for the same seed.
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        put(x, y, colour(x, y));
  }

  // The caller owns the returned bitmap and must delete it.
  static HBITMAP make_bitmap(Format format, int width, int height)
  {
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biPlanes = 1;
    if (format == Format::Palette8) {
      std::vector<RGBQUAD> palette = cube_palette();
      header.biHeight = height;
      header.biBitCount = 8;
      // DIB rows are padded to a multiple of four bytes: a width of 33 gives rows of 36.
      std::vector<uint8_t> bits(size_t((width + 3) & ~3) * size_t(height), 0);
      return gdi::create_bitmap_from_dib(&header, palette.data(), bits.data());
    }
    header.biBitCount = format == Format::Dib24BottomUp ? 24 : 32;
    // A negative height marks a DIB whose first row is the top one.
    header.biHeight = format == Format::Dib24BottomUp ? height : -height;
    BITMAPINFO info {};
    info.bmiHeader = header;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  }

private:
  Format m_format;
  HDC m_dc { nullptr };
  HBITMAP m_bitmap { nullptr };
  HGDIOBJ m_displaced { nullptr };
};

inline COLORREF random_colour(std::mt19937& random) { return COLORREF(random() & 0xffffff); }

// Counts the live objects of the tables, to show that a test leaves none.
inline size_t live_objects()
{
  // Callers compare two readings; the number alone says little.
  gdi::Tables& t = gdi::tables();
  return t.contexts.live_count() + t.bitmaps.live_count() + t.pens.live_count() + t.brushes.live_count()
      + t.regions.live_count() + t.fonts.live_count();
}

}
