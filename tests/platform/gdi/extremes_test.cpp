/*
 * Runs 5000 seeded random calls for each pixel format on a pair of canvases, with one brush and
 * two regions shared between them. The regions build up from round to round, and their form is
 * checked after each call. Once everything is released, the count of live objects must be back
 * where it started.
 */
#include "gdi_test_support.h"

#include <climits>

using namespace gdi_test;

namespace {

int extreme_or_small(std::mt19937& random)
{
  static const int limits[] = { INT_MIN, INT_MIN + 1, INT_MIN / 2, -100000, -65, -1, 0, 1, 31, 32, 63, 64, 65, 1000,
    INT_MAX / 2, INT_MAX - 1, INT_MAX };
  // Two draws in three take a limit, the rest fall in -100 to 99. The cast comes before the
  // subtraction so that the result can be negative.
  return random() % 3 ? limits[random() % std::size(limits)] : int(random() % 200) - 100;
}

// The handle must be live, since the found entry is used directly.
bool banded(HRGN region) { return gdi::tables().regions.find(region)->region.is_banded(); }

// Random drawing, copying and region calls at and near the coordinate limits,
// between two contexts and within one, under the sanitizers: nothing may
// fault, and the regions must stay in their banded form.
TEST(Extremes, RandomCallsAtTheCoordinateLimits)
{
  for (Format format : all_formats) {
    SCOPED_TRACE(name_of(format));
    size_t live = live_objects();
    {
      Canvas canvas(format, 64, 48);
      // Always a different format from canvas, and never a screen format, which would replace the
      // device that canvas may be drawing on.
      Canvas other(format == Format::Palette8 ? Format::Dib24BottomUp : Format::Palette8, 33, 17);
      std::mt19937 random(1);
      auto any = [&] { return extreme_or_small(random); };
      HBRUSH brush = CreateSolidBrush(0x123456);
      HRGN shape = CreateRectRgn(0, 0, 1, 1), clip = CreateRectRgn(0, 0, 1, 1);
      for (int round = 0; round < 5000; ++round) {
        HDC target = random() % 2 ? canvas.dc() : other.dc();
        HDC source = random() % 2 ? canvas.dc() : other.dc();
        switch (random() % 8) {
        case 0: { RECT rect { any(), any(), any(), any() }; FillRect(target, &rect, brush); break; }
        case 1: Rectangle(target, any(), any(), any(), any()); break;
        case 2: BitBlt(target, any(), any(), any(), any(), source, any(), any(), SRCCOPY); break;
        case 3: StretchBlt(target, any(), any(), any(), any(), source, any(), any(), any(), any(), SRCCOPY); break;
        case 4: SetPixel(target, any(), any(), 0xff); GetPixel(target, any(), any()); break;
        // Adding 0 to 4 to RGN_AND reaches each mode up to RGN_COPY. clip is both source and
        // destination here.
        case 5: SetRectRgn(shape, any(), any(), any(), any()); CombineRgn(clip, clip, shape, RGN_AND + int(random() % 5)); break;
        case 6: OffsetRgn(random() % 2 ? shape : clip, any(), any()); break;
        case 7: SelectClipRgn(target, random() % 3 ? clip : nullptr); break;
        }
        ASSERT_TRUE(banded(shape) && banded(clip)) << "round " << round;
      }
      SelectClipRgn(canvas.dc(), nullptr);
      SelectClipRgn(other.dc(), nullptr);
      DeleteObject(shape);
      DeleteObject(clip);
      DeleteObject(brush);
    }
    // Counted after the inner block, when both canvases are already destroyed.
    EXPECT_EQ(live_objects(), live);
  }
}

}
