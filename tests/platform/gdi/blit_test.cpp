/*
 * Checks StretchBlt and BitBlt pixel by pixel against a slow reference rule, over several target
 * formats, source formats and clip regions. The random test records the target's colours, runs one
 * stretch, then recomputes what each pixel must hold and how many were to be written. The pixel
 * counter belongs to no context, so a test resets it just before the call it measures. Fixed cases
 * cover clip counts, coordinates near the limits of int, refused arguments and overlapping copies,
 * and the last test measures the heap held after contexts are deleted.
 */
#include "gdi_test_support.h"

#include "platform/gdi/stats.h"
#include "platform/gdi/vector_width.h"

#include <bitset>
#include <climits>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

// Source bitmaps in formats other than the screen's, made the way the
// resource loader makes them.
enum class SourceKind { Compatible, Bitfields565, Dib24, Dib32, Palette8, Palette4, Palette1 };
constexpr SourceKind all_sources[] = { SourceKind::Compatible, SourceKind::Bitfields565, SourceKind::Dib24, SourceKind::Dib32,
  SourceKind::Palette8, SourceKind::Palette4, SourceKind::Palette1 };

// The caller owns the result. The zeroed buffer has four bytes a pixel, enough at every depth used
// here with rows padded to four bytes: 13 pixels at 8 bits need 16 bytes and have 52.
HBITMAP make_source_bitmap(SourceKind kind, HDC target, int width, int height)
{
  BITMAPINFOHEADER header {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  std::vector<uint8_t> bits(size_t(height) * 4 * size_t(width), 0);
  std::vector<RGBQUAD> colours = gdi_test::cube_palette();
  switch (kind) {
  case SourceKind::Compatible: return CreateCompatibleBitmap(target, width, height);
  case SourceKind::Bitfields565: {
    header.biBitCount = 16;
    header.biCompression = BI_BITFIELDS;
    // With BI_BITFIELDS three DWORD channel masks stand where the colour table would, hence the
    // cast below.
    const DWORD masks[] = { 0xf800, 0x07e0, 0x001f };
    return gdi::create_bitmap_from_dib(&header, reinterpret_cast<const RGBQUAD*>(masks), bits.data());
  }
  case SourceKind::Dib24: return Canvas::make_bitmap(Format::Dib24BottomUp, width, height);
  case SourceKind::Dib32: return Canvas::make_bitmap(Format::Dib32TopDown, width, height);
  case SourceKind::Palette8: header.biBitCount = 8; break;
  // At 4 bits a biClrUsed of zero means a full table of 16 entries, more than the six given, so
  // the count must be set. The two colours of the 1-bit case are its full table.
  case SourceKind::Palette4: header.biBitCount = 4; colours = { colours[0], colours[215], colours[180], colours[30], colours[5], colours[100] }; header.biClrUsed = 6; break;
  case SourceKind::Palette1: header.biBitCount = 1; colours = { colours[43], colours[172] }; break;
  }
  return gdi::create_bitmap_from_dib(&header, colours.data(), bits.data());
}

// A memory context holding a source bitmap filled with random colours.
struct Source {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ displaced;
  // Members are initialised in the order they are declared; displaced must stay last because
  // SelectObject needs both the context and the bitmap.
  Source(SourceKind kind, HDC target, int width, int height, std::mt19937& random)
      : dc(CreateCompatibleDC(target))
      , bitmap(make_source_bitmap(kind, target, width, height))
      , displaced(SelectObject(dc, bitmap))
  {
    gdi::Surface s = surface();
    const gdi::FormatOps& ops = gdi::format_ops(s);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ops.fill(s, { x, y, x + 1, y + 1 }, ops.to_native(s, gdi::colorref_to_xrgb(gdi_test::random_colour(random))));
  }
  ~Source()
  {
    // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
    SelectObject(dc, displaced);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  gdi::Surface surface() const { return gdi::tables().bitmaps.find(bitmap)->surface; }
  // Reads back what the bitmap really holds, after the random colour was reduced to its format or
  // palette, so that loss is not mistaken for an error of the stretch.
  COLORREF pixel(int x, int y) const
  {
    gdi::Surface s = surface();
    const gdi::FormatOps& ops = gdi::format_ops(s);
    return gdi::xrgb_to_colorref(ops.to_xrgb(s, ops.get_native(s, x, y)));
  }
};

// The nearest-neighbour rule, one pixel at a time: target offset i of a
// target extent d over a source extent s takes source offset
// floor((2i + 1) s / 2d).
int64_t source_of(int64_t i, int64_t source_size, int64_t dest_size)
{
  // Three pixels stretched to five take offsets 0, 0, 1, 2, 2; four shrunk to two take 1 and 3.
  // The division is a floor only for i of zero or more, which the caller checks first.
  return ((2 * i + 1) * source_size) / (2 * dest_size);
}

struct StretchCase {
  int x, y, width, height;
  int sx, sy, source_width, source_height;
};

// Wide enough for whole-factor rows of up to 80 pixels, which take the
// vector paths of every factor.
constexpr int TW = 97, TH = 29, SW = 13, SH = 11;
using ClipMask = std::bitset<TW * TH>;

struct RandomStretch {
  std::mt19937 random;
  // Both ends are included, and hi must not be below lo: pick(1, 5) is 1 plus a remainder of 0 to
  // 4.
  int pick(int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); }

  StretchCase next()
  {
    // The source rectangle may hang over any edge of the 13 x 11 bitmap or, starting at SW or SH,
    // miss it altogether.
    StretchCase c {};
    c.source_width = pick(1, 16);
    c.source_height = pick(1, 14);
    c.sx = pick(-5, SW);
    c.sy = pick(-5, SH);
    switch (random() % 3) {
    case 0: // whole factors 1 to 5, maybe different across and down
      c.width = c.source_width * pick(1, 5);
      c.height = c.source_height * pick(1, 5);
      break;
    case 1: // fractional, enlarging or shrinking
      c.width = pick(1, 60);
      c.height = pick(1, 50);
      break;
    default: // a plain copy
      c.width = c.source_width;
      c.height = c.source_height;
    }
    // Picked after the size, because the range depends on it: at -width the target lies just off
    // the left edge, at TW just off the right, and neither may write a pixel.
    c.x = pick(-c.width, TW);
    c.y = pick(-c.height, TH);
    return c;
  }

  // No clip, or the union of up to four rectangles.
  HRGN clip(ClipMask* mask)
  {
    mask->set();
    if (random() % 4 == 0)
      return nullptr;
    mask->reset();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int n = pick(1, 4); n > 0; --n) {
      // A part may be empty (right equal to left) or reach three pixels past the target; the mask
      // loops trim it to the target, as the mask has no bits outside.
      int left = pick(-3, TW), top = pick(-3, TH), right = pick(left, TW + 3), bottom = pick(top, TH + 3);
      HRGN part = CreateRectRgn(left, top, right, bottom);
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
      for (int y = std::max(top, 0); y < std::min(bottom, TH); ++y)
        for (int x = std::max(left, 0); x < std::min(right, TW); ++x)
          mask->set(size_t(y * TW + x));
    }
    // The caller deletes the region; a null result, paired with a full mask, means no clip.
    return region;
  }
};

// A pixel changes only if it is in the clip, in the target rectangle, and its source pixel exists;
// otherwise it must keep its earlier colour.
void expect_stretch(const Canvas& target, const Source& source, const StretchCase& c, const ClipMask& clip,
    const std::vector<COLORREF>& before, uint64_t written)
{
  uint64_t expected_written = 0;
  for (int y = 0; y < TH; ++y)
    for (int x = 0; x < TW; ++x) {
      COLORREF expected = before[size_t(y * TW + x)];
      int64_t i = x - c.x, j = y - c.y;
      if (clip.test(size_t(y * TW + x)) && i >= 0 && j >= 0 && i < c.width && j < c.height) {
        int64_t sx = c.sx + source_of(i, c.source_width, c.width), sy = c.sy + source_of(j, c.source_height, c.height);
        if (sx >= 0 && sy >= 0 && sx < SW && sy < SH) {
          expected = target.stored(source.pixel(int(sx), int(sy)));
          ++expected_written;
        }
      }
      ASSERT_EQ(target.pixel(x, y), expected) << "at " << x << "," << y;
    }
  // Catches what the colours cannot show, such as a write that happens to repeat the colour
  // already there.
  EXPECT_EQ(written, expected_written);
}

class StretchTest : public testing::TestWithParam<Format> {
};

void check_random_stretches(Format format);

TEST_P(StretchTest, MatchesPerPixelReferenceOnRandomCases)
{
  // The helper seeds its generator from the format alone, so both widths run the same cases.
  for (gdi::VectorWidth width : { gdi::VectorWidth::Sse2, gdi::VectorWidth::Avx2 }) {
    SCOPED_TRACE(width == gdi::VectorWidth::Sse2 ? "SSE2" : "AVX2 where the processor has it");
    gdi::limit_vector_width(width);
    check_random_stretches(GetParam());
    // Restored before the early return, so a failure does not leave later tests on the narrower
    // width.
    gdi::limit_vector_width(gdi::VectorWidth::Avx2);
    if (HasFatalFailure())
      return;
  }
}

void check_random_stretches(Format format)
{
  // Bitmap contents, cases and clips all draw from this one generator, so an added draw changes
  // every case after it.
  RandomStretch make { std::mt19937(1234 + unsigned(format)) };
  Canvas target(format, TW, TH);
  for (SourceKind kind : all_sources) {
    Source source(kind, target.dc(), SW, SH, make.random);
    for (int round = 0; round < 60; ++round) {
      StretchCase c = make.next();
      SCOPED_TRACE(testing::Message() << "source " << int(kind) << " round " << round << ": " << c.x << "," << c.y << " "
                                      << c.width << "x" << c.height << " from " << c.sx << "," << c.sy << " "
                                      << c.source_width << "x" << c.source_height);
      target.fill([&](int, int) { return gdi_test::random_colour(make.random); });
      std::vector<COLORREF> before;
      for (int y = 0; y < TH; ++y)
        for (int x = 0; x < TW; ++x)
          before.push_back(target.pixel(x, y));
      ClipMask mask;
      HRGN clip = make.clip(&mask);
      SelectClipRgn(target.dc(), clip);
      // Comes after the fill, so that only the stretch is counted.
      gdi::reset_pixels_written();
      ASSERT_TRUE(StretchBlt(target.dc(), c.x, c.y, c.width, c.height, source.dc, c.sx, c.sy, c.source_width,
          c.source_height, SRCCOPY));
      SelectClipRgn(target.dc(), nullptr);
      if (clip)
        DeleteObject(clip);
      expect_stretch(target, source, c, mask, before, gdi::pixels_written());
      // A failed ASSERT leaves only expect_stretch, so the loop has to stop itself.
      if (testing::Test::HasFatalFailure())
        return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, StretchTest, testing::ValuesIn(gdi_test::all_formats),
    [](const testing::TestParamInfo<Format>& info) { return gdi_test::name_of(info.param); });

// The snapshot of a screen and a target screen-sized window context.
struct LensScene {
  Canvas screen;
  HDC memory;
  HBITMAP bitmap;
  HGDIOBJ displaced;
  // The bitmap is made from the screen's context: one made from a new memory context would be
  // monochrome. Its pixels are not set here.
  explicit LensScene(Format format, int width = 240, int height = 320)
      : screen(format, width, height)
      , memory(CreateCompatibleDC(screen.dc()))
      , bitmap(CreateCompatibleBitmap(screen.dc(), width, height))
      , displaced(SelectObject(memory, bitmap))
  {
  }
  ~LensScene()
  {
    SelectObject(memory, displaced);
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
};

TEST(Stretch, ClippedStretchWritesExactlyTheClipsPixels)
{
  for (Format format : gdi_test::screen_formats) {
    LensScene scene(format);
    HDC dc = scene.screen.dc();
    HRGN lens = CreateRectRgn(40, 70, 160, 230), hole = CreateRectRgn(60, 100, 80, 300), clip = CreateRectRgn(0, 0, 1, 1);
    CombineRgn(clip, lens, hole, RGN_DIFF);
    for (int z = 1; z <= 5; ++z) {
      SelectClipRgn(dc, lens);
      gdi::reset_pixels_written();
      // Enlarges about the point (100, 150), which stays in place: at z = 2 the image starts at
      // -100 and source column 100 lands on -100 + 200. The image covers the whole screen at every
      // z, so each clip pixel is written.
      StretchBlt(dc, (1 - z) * 100, (1 - z) * 150, 240 * z, 320 * z, scene.memory, 0, 0, 240, 320, SRCCOPY);
      EXPECT_EQ(gdi::pixels_written(), 120u * 160u) << z;
      SelectClipRgn(dc, clip);
      gdi::reset_pixels_written();
      StretchBlt(dc, (1 - z) * 100, (1 - z) * 150, 240 * z, 320 * z, scene.memory, 0, 0, 240, 320, SRCCOPY);
      // The hole spans rows 100 to 300 but the lens ends at 230, so it removes 20 x 130 pixels:
      // 19200 - 2600 = 16600.
      EXPECT_EQ(gdi::pixels_written(), 120u * 160u - 20u * 130u) << z;
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(lens);
    DeleteObject(hole);
    DeleteObject(clip);
  }
}

// Callers pass huge targets at negative origins, and extents near the limits
// of int; the arithmetic must neither overflow nor write out of place.
TEST(Stretch, ExtremeCoordinatesStayExact)
{
  LensScene scene(Format::Screen8888, 64, 48);
  HDC dc = scene.screen.dc();
  scene.screen.fill([](int x, int y) { return COLORREF(RGB(x * 3, y * 5, 77)); });
  BitBlt(scene.memory, 0, 0, 64, 48, dc, 0, 0, SRCCOPY);
  scene.screen.fill([](int, int) { return COLORREF(0x123456); });

  // 19200 x 10800 from 64 x 48 at (-5000, -5000): 300 across, 225 down.
  ASSERT_TRUE(StretchBlt(dc, -5000, -5000, 19200, 10800, scene.memory, 0, 0, 64, 48, SRCCOPY));
  // Pixel (0, 0) lies 5000 into the target and takes source column 5000 / 300 = 16 and row 5000 /
  // 225 = 22.
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 64; x += 5)
      ASSERT_EQ(scene.screen.pixel(x, y), RGB(((x + 5000) / 300) * 3, ((y + 5000) / 225) * 5, 77)) << x << "," << y;

  struct Extreme {
    int x, y, width, height, sx, sy, source_width, source_height;
  };
  // Sums such as x + width leave the range of int here. By the reference rule none of these has a
  // target pixel with a source pixel behind it.
  const Extreme cases[] = {
    { INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 64, 48 },
    { INT_MAX - 2, 0, INT_MAX, 10, 0, 0, 64, 48 },
    { -5, -5, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX },
    { 0, 0, 64, 48, INT_MAX - 1, 0, INT_MAX, 48 },
    { 0, 0, 3, 3, -1000000, -1000000, INT_MAX, INT_MAX },
  };
  for (const Extreme& c : cases) {
    StretchBlt(dc, c.x, c.y, c.width, c.height, scene.memory, c.sx, c.sy, c.source_width, c.source_height, SRCCOPY);
    BitBlt(dc, c.x, c.y, c.width, c.height, scene.memory, c.sx, c.sy, SRCCOPY);
  }
  // A huge target whose pixel centres map inside the source at its start.
  scene.screen.fill([](int, int) { return COLORREF(0x123456); });
  StretchBlt(dc, 0, 0, INT_MAX, INT_MAX, scene.memory, 0, 0, 64, 48, SRCCOPY);
  // Column 63 maps to 127 * 64 / (2 * INT_MAX), which is 0, and row 47 likewise, so the source's
  // first pixel shows.
  EXPECT_EQ(scene.screen.pixel(63, 47), RGB(0, 0, 77));
}

TEST(Blit, RefusesOtherRasterOperationsAndNegativeSizes)
{
  LensScene scene(Format::Screen565, 16, 16);
  EXPECT_FALSE(BitBlt(scene.screen.dc(), 0, 0, 4, 4, scene.memory, 0, 0, 0x00EE0086));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(StretchBlt(scene.screen.dc(), 0, 0, -4, 4, scene.memory, 0, 0, 2, 2, SRCCOPY));
  // A zero width is an empty job that succeeds, unlike the negative one above.
  EXPECT_TRUE(StretchBlt(scene.screen.dc(), 0, 0, 0, 4, scene.memory, 0, 0, 2, 2, SRCCOPY));
}

TEST(Blit, OverlappingCopiesOnOneSurfaceReadTheOriginal)
{
  // Both directions are needed: shifting right by 3, a plain left-to-right copy would read column
  // 3 for column 6 after overwriting it.
  for (int shift : { 3, -3 }) {
    Canvas screen(Format::Screen565, 20, 4);
    screen.fill([](int x, int) { return COLORREF(RGB(x * 10, 0, 0)); });
    HDC other = GetDC(nullptr); // a second context on the same screen
    BitBlt(screen.dc(), shift, 1, 20, 2, other, 0, 1, SRCCOPY);
    ReleaseDC(nullptr, other);
    for (int x = 0; x < 20; ++x) {
      // Columns whose source falls off the screen keep their own colour: 0 to 2 for a shift of 3,
      // 17 to 19 for -3.
      int from = x - shift;
      COLORREF expected = screen.stored(RGB((from >= 0 && from < 20 ? from : x) * 10, 0, 0));
      EXPECT_EQ(screen.pixel(x, 1), expected) << shift << " " << x;
      EXPECT_EQ(screen.pixel(x, 0), screen.stored(RGB(x * 10, 0, 0)));
    }
  }
  // The left half of the screen doubled over the whole of it.
  Canvas screen(Format::Screen8888, 20, 4);
  auto original = [](int x, int y) { return COLORREF(RGB(x * 10, y * 50, 0)); };
  screen.fill(original);
  // The source is columns 5 to 14 of rows 1 and 2, inside the target. Pixel (12, 1) needs (11, 1),
  // which a copy in place would already have replaced.
  ASSERT_TRUE(StretchBlt(screen.dc(), 0, 0, 20, 4, screen.dc(), 5, 1, 10, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(screen.pixel(x, y), original(5 + x / 2, 1 + y / 2)) << x << "," << y;
}


// A stretch of a bitmap onto itself reads from a copy of the source, which
// the context keeps for its next calls; deleted, the context gives it back,
// so contexts deleted hold no such copies.
TEST(ContextMemory, ADeletedContextKeepsNoCopyOfItsSource)
{
  auto held = [] {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped apart
  };
  size_t before = held();
  {
    std::vector<std::unique_ptr<Canvas>> canvases;
    // All twelve live at once, so their copies add up: a 750 x 750 source is 2.25 MB, 27 MB in
    // all, above the limit checked below.
    for (int i = 0; i < 12; ++i) {
      canvases.push_back(std::make_unique<Canvas>(Format::Dib32TopDown, 1500, 1500)); // 9 MB each
      StretchBlt(canvases.back()->dc(), 0, 0, 1500, 1500, canvases.back()->dc(), 0, 0, 750, 750, SRCCOPY);
    }
  }
  size_t after = held();
  // The sizes are unsigned, so a heap that shrank counts as zero instead of wrapping to a huge
  // number.
  EXPECT_LT(after > before ? after - before : 0, size_t(20) << 20) << "bytes still held";
}

}
