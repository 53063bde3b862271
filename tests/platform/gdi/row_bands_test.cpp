#include "gdi_test_support.h"

#include "platform/gdi/row_bands.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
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
  std::thread::id thread;
};

std::vector<Band> bands_of(int32_t top, int32_t bottom, uint64_t pixels)
{
  std::mutex mutex;
  std::vector<Band> bands;
  auto work = [&](int32_t from, int32_t to) {
    std::lock_guard lock(mutex);
    bands.push_back({ from, to, std::this_thread::get_id() });
  };
  gdi::for_row_bands(top, bottom, pixels, work);
  std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.top < b.top; });
  return bands;
}

TEST(RowBands, BandsCoverTheRowsOnceEachOnTheirOwnThreads)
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
    std::set<std::thread::id> threads;
    for (const Band& band : bands) {
      EXPECT_EQ(band.top, next);
      EXPECT_LT(band.top, band.bottom);
      next = band.bottom;
      threads.insert(band.thread);
    }
    EXPECT_EQ(next, c.bottom);
    EXPECT_EQ(threads.size(), bands.size());
  }
  // A lens of half a 1920 x 1080 screen is worth splitting where there is
  // more than one CPU; a small one, or a single row, never is.
  EXPECT_EQ(gdi::band_count(960u * 540u, 540) > 1, several_cpus());
  EXPECT_EQ(gdi::band_count(240u * 320u, 320), 1);
  EXPECT_EQ(gdi::band_count(1u << 24, 1), 1);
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
// and a clip of several rectangles.
TEST(RowBands, AStretchMadeInBandsIsTheStretchMadeRowByRow)
{
  constexpr int W = 1024, H = 768;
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
    const Stretch stretches[] = { { -300, -200, 2 * W, 2 * H, 0, 0, W, H }, { -1000, -700, 3 * W, 3 * H, 0, 0, W, H },
      { 5, -9, 1019, 1531, 17, 3, 700, 600 } };
    HRGN lens = CreateRectRgn(3, 1, 1021, 767), hole = CreateRectRgn(300, 600, 400, 700), clip = CreateRectRgn(0, 0, 1, 1);
    CombineRgn(clip, lens, hole, RGN_DIFF);
    for (const Stretch& s : stretches) {
      SCOPED_TRACE(testing::Message() << gdi_test::name_of(format) << " " << s.width << "x" << s.height << " from " << s.sw << "x" << s.sh);
      BitBlt(dc, 0, 0, W, H, memory, 0, 0, SRCCOPY);
      SelectClipRgn(dc, clip);
      ASSERT_TRUE(StretchBlt(dc, s.x, s.y, s.width, s.height, memory, s.sx, s.sy, s.sw, s.sh, SRCCOPY));
      std::vector<uint8_t> banded = screen_bytes();
      SelectClipRgn(dc, nullptr);
      BitBlt(dc, 0, 0, W, H, memory, 0, 0, SRCCOPY);
      for (int y = 0; y < H; ++y) {
        HRGN row = CreateRectRgn(0, y, W, y + 1);
        CombineRgn(row, row, clip, RGN_AND);
        SelectClipRgn(dc, row);
        StretchBlt(dc, s.x, s.y, s.width, s.height, memory, s.sx, s.sy, s.sw, s.sh, SRCCOPY);
        DeleteObject(row);
      }
      SelectClipRgn(dc, nullptr);
      EXPECT_TRUE(banded == screen_bytes());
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
