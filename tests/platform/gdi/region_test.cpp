/*
 * Checks gdi::Region by keeping the same shape in two forms, the region itself and a bitset with
 * one bit per pixel of a small grid, and demanding that they agree. A seeded generator supplies
 * random shapes in both forms; the operation under test runs on the region, the matching bit logic
 * on the mask, and expect_matches compares the outcomes. Further tests pin exact rectangle lists
 * for merging and for offsets at the 32-bit limits, which the grid cannot reach.
 */
#include "platform/gdi/region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace {

using gdi::IntRect;
using gdi::Region;
using gdi::RegionOp;

// Regions on a small grid, checked pixel by pixel against a plain mask.
constexpr int Grid = 24;
using Mask = std::bitset<Grid * Grid>;

// Clamps to the grid, so parts outside are dropped and an empty rectangle sets no bit.
Mask mask_of(const IntRect& r)
{
  Mask m;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, Grid); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, Grid); ++x)
      m.set(size_t(y * Grid + x));
  return m;
}

// Overlapping or badly split rectangles give the same mask, so this shows which pixels are
// covered, not how the list is cut up.
Mask mask_of(const Region& region)
{
  Mask m;
  for (const IntRect& r : region.rects())
    m |= mask_of(r);
  return m;
}

Mask apply(RegionOp op, const Mask& a, const Mask& b)
{
  switch (op) {
  case RegionOp::And: return a & b;
  case RegionOp::Or: return a | b;
  case RegionOp::Xor: return a ^ b;
  case RegionOp::Diff: return a & ~b;
  case RegionOp::Copy: return a;
  }
  return {};
}

IntRect bounds_of(const Mask& m)
{
  // Starts inside out so that the first set pixel replaces all four sides; pixel (3, 5) alone
  // gives { 3, 5, 4, 6 }.
  IntRect box { Grid, Grid, 0, 0 };
  for (int y = 0; y < Grid; ++y)
    for (int x = 0; x < Grid; ++x)
      if (m.test(size_t(y * Grid + x)))
        box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1) };
  return m.none() ? IntRect {} : box;
}

struct RandomRegions {
  std::mt19937 random;
  explicit RandomRegions(unsigned seed)
      : random(seed)
  {
  }
  // Coordinates are edges, not pixels, so 24 is included: it is the right or bottom edge of the
  // last pixel.
  int coordinate() { return int(random() % (Grid + 1)); }
  IntRect rect()
  {
    // Separate declarators are evaluated in order, which keeps the sequence of draws fixed. Two
    // equal draws make an empty rectangle, so empty input is covered too.
    int x0 = coordinate(), x1 = coordinate(), y0 = coordinate(), y1 = coordinate();
    return { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) };
  }
  // A union of up to five rectangles, built with the region's own Or.
  Region region(Mask* mask)
  {
    Region result;
    *mask = {};
    for (int i = int(random() % 6); i > 0; --i) {
      IntRect r = rect();
      result.combine(result, Region(r), RegionOp::Or);
      *mask |= mask_of(r);
    }
    return result;
  }
};

void expect_matches(const Region& region, const Mask& expected)
{
  // The mask cannot show a broken band structure, so it is checked on its own.
  ASSERT_TRUE(region.is_banded());
  ASSERT_EQ(mask_of(region), expected);
  EXPECT_EQ(region.bounds(), bounds_of(expected));
  EXPECT_EQ(region.empty(), expected.none());
  // Probes one pixel beyond each side as well. The range tests must come before the bit lookup: x
  // = 24, y = 0 would otherwise read bit 24, the first pixel of row 1.
  for (int y = -1; y <= Grid; ++y)
    for (int x = -1; x <= Grid; ++x)
      ASSERT_EQ(region.contains(x, y), x >= 0 && y >= 0 && x < Grid && y < Grid && expected.test(size_t(y * Grid + x))) << x << "," << y;
}

TEST(Region, CombineMatchesPixelMaskOnRandomRegions)
{
  RandomRegions make(20240601);
  for (int round = 0; round < 400; ++round) {
    Mask ma, mb;
    Region a = make.region(&ma), b = make.region(&mb);
    SCOPED_TRACE(round);
    expect_matches(a, ma);
    for (RegionOp op : { RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff, RegionOp::Copy }) {
      // Starts non-empty, so a result that kept old contents would show up.
      Region out(IntRect { 0, 0, 1, 1 });
      out.combine(a, b, op);
      expect_matches(out, apply(op, ma, mb));
      // In place, as CombineRgn with the destination also a source.
      Region first, second;
      first.assign(a);
      second.assign(b);
      first.combine(first, b, op);
      second.combine(a, second, op);
      // Compares the rectangle lists, not just the pixels: working in place must give the same
      // bands too.
      ASSERT_EQ(first.rects(), out.rects());
      ASSERT_EQ(second.rects(), out.rects());
    }
  }
}

TEST(Region, IntersectRectAndOffsetMatchPixelMask)
{
  RandomRegions make(77);
  for (int round = 0; round < 300; ++round) {
    Mask m;
    Region region = make.region(&m);
    IntRect clip = make.rect();
    SCOPED_TRACE(round);
    region.intersect_rect(clip);
    expect_matches(region, m & mask_of(clip));

    Mask shifted;
    // Each shift lies between -3 and 3.
    int dx = int(make.random() % 7) - 3, dy = int(make.random() % 7) - 3;
    for (int y = 0; y < Grid; ++y)
      for (int x = 0; x < Grid; ++x)
        if ((m & mask_of(clip)).test(size_t(y * Grid + x)) && x + dx >= 0 && y + dy >= 0 && x + dx < Grid && y + dy < Grid)
          shifted.set(size_t((y + dy) * Grid + x + dx));
    region.offset(dx, dy);
    // The mask loses pixels shifted off the grid, while the region keeps them until it is cut
    // here.
    region.intersect_rect({ 0, 0, Grid, Grid });
    expect_matches(region, shifted);
  }
}

TEST(Region, RightAndBottomEdgesAreExclusive)
{
  Region r(IntRect { 2, 3, 5, 7 });
  EXPECT_TRUE(r.contains(2, 3));
  EXPECT_TRUE(r.contains(4, 6));
  EXPECT_FALSE(r.contains(5, 6));
  EXPECT_FALSE(r.contains(4, 7));
  EXPECT_FALSE(r.contains(1, 3));
  EXPECT_TRUE(Region(IntRect { 5, 5, 5, 9 }).empty());
  EXPECT_TRUE(Region(IntRect { 5, 5, 9, 5 }).empty());
}

TEST(Region, TouchingRectanglesMergeIntoBands)
{
  Region r(IntRect { 0, 0, 4, 4 });
  r.combine(r, Region(IntRect { 4, 0, 8, 4 }), RegionOp::Or); // side by side
  EXPECT_EQ(r.rects(), (std::vector<IntRect> { { 0, 0, 8, 4 } }));
  r.combine(r, Region(IntRect { 0, 4, 8, 9 }), RegionOp::Or); // below, same span
  EXPECT_EQ(r.rects(), (std::vector<IntRect> { { 0, 0, 8, 9 } }));
  // Rows 0 to 2 and 6 to 9 keep one full span each; rows 2 to 6 keep 0 to 2 and 6 to 8, which
  // makes four rectangles.
  r.combine(r, Region(IntRect { 2, 2, 6, 6 }), RegionOp::Diff); // a hole: three bands
  EXPECT_EQ(r.rects().size(), 4u);
  EXPECT_TRUE(r.is_banded());
}

TEST(Region, OffsetSaturatesAtTheCoordinateLimits)
{
  constexpr int32_t max = std::numeric_limits<int32_t>::max();
  Region r(IntRect { max - 10, 0, max - 2, 5 });
  // The right edge would be max + 3 and stops at max, so the width shrinks from 8 to 5.
  r.offset(5, 0);
  EXPECT_EQ(r.rects(), (std::vector<IntRect> { { max - 5, 0, max, 5 } }));
  r.offset(100, 0); // flattened against the limit: nothing left
  EXPECT_TRUE(r.empty());
}

// A band flattened against the top limit shares its top with the band below
// it; that band must survive, and bands left with the same spans merge.
TEST(Region, OffsetKeepsTheBandsBelowOneFlattenedAtTheLimit)
{
  constexpr int32_t min = std::numeric_limits<int32_t>::min();
  Region r(IntRect { 0, -30, 10, -20 });
  r.combine(r, Region(IntRect { 0, -10, 5, 5 }), RegionOp::Or);
  // Both edges of the upper band end at min and it vanishes; the lower one keeps only its rows 0
  // to 5.
  r.offset(0, min);
  EXPECT_EQ(r.rects(), (std::vector<IntRect> { { 0, min, 5, min + 5 } }));

  Region columns(IntRect { -30, 0, -20, 4 });
  columns.combine(columns, Region(IntRect { 0, 0, 5, 8 }), RegionOp::Or);
  // The left column is flattened, leaving the span min to min + 5 in rows 0 to 4 and 4 to 8, so
  // the two bands become one.
  columns.offset(min, 0);
  EXPECT_EQ(columns.rects(), (std::vector<IntRect> { { min, 0, min + 5, 8 } }));
  EXPECT_TRUE(columns.is_banded());

  // No rectangle flattened, but both bands now start at the limit.
  Region steps(IntRect { -20, 0, 5, 4 });
  steps.combine(steps, Region(IntRect { -40, 4, 5, 8 }), RegionOp::Or);
  steps.offset(min, 0);
  EXPECT_EQ(steps.rects(), (std::vector<IntRect> { { min, 0, min + 5, 8 } }));
}

}
