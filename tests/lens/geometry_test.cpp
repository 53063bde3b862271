/*
 * Checks the rectangle ComputeLensRect works out from its arguments, with no screen or window set
 * up. A table of anchors, docking modes and sizes runs through one parameterized test; two plain
 * tests add the all-zero previous rectangle and the ends of the 32-bit range.
 */
#include "lens/geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The expected right and bottom are inclusive: a floating lens of width 120 from 40 ends at 159.
// gtest needs each name to be unique.
struct GeometryCase {
  const char* name;
  int32_t docking;
  int32_t x, y;
  int32_t width, height;
  RECT expected;
};

// 240 x 320 screen, previous lens (5, 6, 7, 8) where the mode keeps it.
constexpr RECT PREVIOUS { 5, 6, 7, 8 };

// A floating lens starts at the anchor minus half the size, rounded down: width 75 at x 10 gives
// 10 - 37 = -27. A docked band lies at the top or left only while the anchor exceeds the size:
// with height 160, y 161 gives the top band and y 160 the bottom one, from 319 - 160 = 159.
const GeometryCase CASES[] = {
  { "floating_centre", DockFloating, 100, 150, 120, 160, { 40, 70, 159, 229 } },
  { "floating_origin", DockFloating, 0, 0, 120, 160, { -60, -80, 59, 79 } },
  { "floating_corner", DockFloating, 239, 319, 120, 160, { 179, 239, 298, 398 } },
  { "top_band", DockTopBottom, 100, 161, 120, 160, { 1, 1, 239, 160 } },
  { "bottom_band_at_height", DockTopBottom, 100, 160, 120, 160, { 1, 159, 239, 319 } },
  { "left_band", DockLeftRight, 121, 50, 120, 160, { 1, 1, 120, 319 } },
  { "right_band_at_width", DockLeftRight, 120, 50, 120, 160, { 118, 1, 239, 319 } },
  { "mode_2_keeps_lens", 2, 100, 150, 120, 160, PREVIOUS },
  { "mode_3_keeps_lens", 3, 100, 150, 120, 160, PREVIOUS },
  { "mode_minus_1_keeps_lens", -1, 100, 150, 120, 160, PREVIOUS },
  { "odd_size_centred", DockFloating, 10, 10, 75, 41, { -27, -10, 47, 30 } },
  { "zero_size_empty", DockFloating, 10, 10, 0, 0, { 10, 10, 9, 9 } },
  { "negative_y_bottom_band", DockTopBottom, 100, -5, 120, 160, { 1, 159, 239, 319 } },
  { "negative_x_right_band", DockLeftRight, -5, 100, 120, 160, { 118, 1, 239, 319 } },
  { "other_coordinate_ignored_a", DockTopBottom, 0, 200, 120, 160, { 1, 1, 239, 160 } },
  { "other_coordinate_ignored_b", DockTopBottom, 239, 200, 120, 160, { 1, 1, 239, 160 } },
  { "band_taller_than_screen", DockTopBottom, 100, 319, 120, 400, { 1, -81, 239, 319 } },
  { "band_taller_than_screen_top", DockTopBottom, 100, 0, 120, 400, { 1, -81, 239, 319 } },
};

class GeometryTable : public testing::TestWithParam<GeometryCase> { };

TEST_P(GeometryTable, GivesTheRectangle)
{
  const GeometryCase& c = GetParam();
  RECT r = ComputeLensRect(c.x, c.y, c.docking, c.width, c.height, 240, 320, PREVIOUS);
  EXPECT_EQ(r.left, c.expected.left);
  EXPECT_EQ(r.top, c.expected.top);
  EXPECT_EQ(r.right, c.expected.right);
  EXPECT_EQ(r.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Lens, GeometryTable, testing::ValuesIn(CASES),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

TEST(Geometry, OtherModeKeepsTheAllZeroRectangleOfProcessStart)
{
  RECT r = ComputeLensRect(100, 100, 2, 120, 160, 240, 320, RECT {});
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

// Sizes and anchors at the ends of the 32-bit range saturate instead of
// overflowing (the undefined-behaviour sanitizer would stop the test).
TEST(Geometry, ExtremeValuesSaturate)
{
  // Here left is 2147483647 - 1073741823 = 1073741824; adding the width would pass INT32_MAX, so
  // right must saturate to stay above left.
  RECT r = ComputeLensRect(INT32_MAX, INT32_MIN, DockFloating, INT32_MAX, INT32_MAX, 240, 320, RECT {});
  EXPECT_LE(r.left, r.right);
  r = ComputeLensRect(0, 0, DockTopBottom, 0, INT32_MIN, INT32_MAX, INT32_MIN, RECT {});
  EXPECT_EQ(r.right, INT32_MAX - 1);
  // The anchor is below the width, which selects the right band, and its left edge would fall
  // below INT32_MIN.
  r = ComputeLensRect(INT32_MIN, 0, DockLeftRight, INT32_MAX, 0, INT32_MIN, 320, RECT {});
  EXPECT_EQ(r.left, INT32_MIN);
}

}
