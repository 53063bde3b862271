#include "gdi_test_support.h"

#include "platform/gdi/row_bands.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

using gdi_test::Format;

bool several_cpus()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

struct Band {
  int32_t top, bottom;
};

std::vector<Band> bands_of(int32_t top, int32_t bottom, uint64_t pixels)
{
  std::mutex mutex;
  std::vector<Band> bands;
  auto work = [&](int32_t from, int32_t to) {
    std::lock_guard lock(mutex);
    bands.push_back({ from, to });
  };
  gdi::for_row_bands(top, bottom, pixels, work);
  std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.top < b.top; });
  return bands;
}

TEST(RowBands, BandsCoverTheRowsOnceEach)
{
  struct Case {
    int32_t top, bottom;
    uint64_t pixels;
  };
  const Case cases[] = { { 0, 1080, 960u * 1080u }, { -7, 5, 1u << 24 }, { 100, 101, 1u << 24 }, { 3, 2163, 1920u * 2160u },
    { 0, 540, 960u * 540u }, { 0, 64, 64u * 64u } };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom << ", " << c.pixels << " pixels");
    std::vector<Band> bands = bands_of(c.top, c.bottom, c.pixels);
    ASSERT_EQ(int32_t(bands.size()), gdi::band_count(c.pixels, c.bottom - c.top));
    int32_t next = c.top;
    for (const Band& band : bands) {
      EXPECT_EQ(band.top, next);
      EXPECT_LT(band.top, band.bottom);
      next = band.bottom;
    }
    EXPECT_EQ(next, c.bottom);
  }
  // A lens of half a 1920 x 1080 screen is worth splitting where there is
  // more than one CPU; a small one, or a single row, never is.
  EXPECT_EQ(gdi::band_count(960u * 540u, 540) > 1, several_cpus());
  EXPECT_EQ(gdi::band_count(240u * 320u, 320), 1);
  EXPECT_EQ(gdi::band_count(1u << 24, 1), 1);
}

// Calls one right after another, each with its own rows and its own
// record on the stack: a helper still busy with, or waking late for, one
// call never runs a band of another (under the address sanitizer, a band
// run for a call that has returned writes into a dead frame).
TEST(RowBands, CallsInQuickSuccessionEachGetOnlyTheirOwnBands)
{
  for (int32_t call = 0; call < 2000; ++call) {
    int32_t top = call % 7, bottom = top + 64 + call % 13;
    std::vector<Band> bands = bands_of(top, bottom, uint64_t(1) << 22);
    int32_t next = top;
    for (const Band& band : bands) {
      ASSERT_EQ(band.top, next) << "call " << call;
      next = band.bottom;
    }
    ASSERT_EQ(next, bottom) << "call " << call;
  }
}

// The screen's pixels, as stored.
std::vector<uint8_t> screen_bytes()
{
  gdi::Surface s = gdi::screen_surface();
  size_t row = size_t(s.width) * gdi::bytes_per_pixel(s.format);
  std::vector<uint8_t> bytes(row * size_t(s.height));
  for (int32_t y = 0; y < s.height; ++y)
    std::memcpy(bytes.data() + row * size_t(y), s.row(y), row);
  return bytes;
}

// A stretch large enough to be made in bands gives the very bytes of the
// same stretch made one row at a time (each row far too small to split),
// for whole factors (the vector kernels), a factor with a table of columns,
// and a clip of several rectangles; and so does one onto a screen that
// another process reads, whose rows are widened in pieces and copied.
TEST(RowBands, AStretchMadeInBandsIsTheStretchMadeRowByRow)
{
  constexpr int W = 2560, H = 512;
  for (Format format : gdi_test::screen_formats) {
    gdi_test::Canvas screen(format, W, H);
    std::mt19937 random(77);
    screen.fill([&](int, int) { return gdi_test::random_colour(random); });
    HDC dc = screen.dc();
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, W, H);
    HGDIOBJ displaced = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, W, H, dc, 0, 0, SRCCOPY);
    struct Stretch {
      int x, y, width, height, sx, sy, sw, sh;
    };
    const Stretch stretches[] = { { -301, -200, 2 * W, 2 * H, 0, 0, W, H }, { -1000, -701, 3 * W, 3 * H, 0, 0, W, H },
      { -7, -3, 5 * W, 5 * H, 0, 0, W, H }, { 5, -9, 2549, 1021, 17, 3, 1700, 400 } };
    HRGN lens = CreateRectRgn(3, 1, 2557, 511), hole = CreateRectRgn(300, 400, 400, 450), clip = CreateRectRgn(0, 0, 1, 1);
    CombineRgn(clip, lens, hole, RGN_DIFF);
    for (const Stretch& s : stretches) {
      SCOPED_TRACE(testing::Message() << gdi_test::name_of(format) << " " << s.width << "x" << s.height << " from " << s.sw << "x" << s.sh);
      BitBlt(dc, 0, 0, W, H, memory, 0, 0, SRCCOPY);
      for (int y = 0; y < H; ++y) {
        HRGN row = CreateRectRgn(0, y, W, y + 1);
        CombineRgn(row, row, clip, RGN_AND);
        SelectClipRgn(dc, row);
        StretchBlt(dc, s.x, s.y, s.width, s.height, memory, s.sx, s.sy, s.sw, s.sh, SRCCOPY);
        DeleteObject(row);
      }
      std::vector<uint8_t> row_by_row = screen_bytes();
      for (bool shared : { false, true }) {
        SCOPED_TRACE(shared ? "a screen another process reads" : "a screen of its own");
        device::screen().shared = shared;
        SelectClipRgn(dc, nullptr);
        BitBlt(dc, 0, 0, W, H, memory, 0, 0, SRCCOPY);
        SelectClipRgn(dc, clip);
        ASSERT_TRUE(StretchBlt(dc, s.x, s.y, s.width, s.height, memory, s.sx, s.sy, s.sw, s.sh, SRCCOPY));
        EXPECT_TRUE(screen_bytes() == row_by_row);
      }
      device::screen().shared = false;
      SelectClipRgn(dc, nullptr);
    }
    DeleteObject(lens);
    DeleteObject(hole);
    DeleteObject(clip);
    SelectObject(memory, displaced);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
}

}
