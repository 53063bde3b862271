// A lens update, as each stylus move makes one, allocates no heap memory in
// the program or the platform once warm, and writes only the uncovered old
// lens, the new lens and nothing beyond.
#include "lens/drawing.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/gdi/stats.h"
#include "settings/settings.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/program_env.h"

#include <gtest/gtest.h>

namespace {

class LensUpdates : public testing::TestWithParam<int32_t> { };

TEST_P(LensUpdates, AllocateNothingOnceWarm)
{
  testenv::freshDevice();
  testenv::startProgram();
  testenv::pumpMessages();
  LensSettings.docking = GetParam();
  UpdateLens(60, 60, 1);
  UpdateLens(61, 62, 0);
  uint64_t before = testenv::heapAllocations();
  ::operator delete(::operator new(8)); // a direct call, never elided
  ASSERT_EQ(testenv::heapAllocations(), before + 1) << "the counting operator new is not in use";
  before = testenv::heapAllocations();
  for (int step = 0; step < 200; ++step)
    UpdateLens(60 + step % 120, 60 + step % 200, 0);
  EXPECT_EQ(testenv::heapAllocations(), before);
  ReleaseSnapshot();
}

INSTANTIATE_TEST_SUITE_P(Lens, LensUpdates, testing::Values(DockFloating, DockTopBottom, DockLeftRight));

// Moving a floating lens (no outline) by (dx, dy) writes the new lens and the
// part of the old one it uncovers: 120 x 160 + the L-shaped strip.
TEST(LensUpdatePixels, WriteTheNewLensAndTheUncoveredOldOne)
{
  testenv::freshDevice();
  testenv::startProgram();
  testenv::pumpMessages();
  LensSettings.border = 0;
  UpdateLens(100, 150, 1);
  struct Move {
    int dx, dy;
  };
  for (Move m : { Move { 1, 0 }, Move { 3, 2 }, Move { -5, 7 }, Move { 61, -59 } }) {
    int x = LensState.anchorX + m.dx, y = LensState.anchorY + m.dy;
    gdi::reset_pixels_written();
    UpdateLens(x, y, 0);
    uint64_t lens = 120 * 160;
    uint64_t overlapWidth = uint64_t(std::max(0, 120 - std::abs(m.dx)));
    uint64_t overlapHeight = uint64_t(std::max(0, 160 - std::abs(m.dy)));
    EXPECT_EQ(gdi::pixels_written(), 2 * lens - overlapWidth * overlapHeight) << m.dx << "," << m.dy;
  }
  ReleaseSnapshot();
}

}

namespace {

using gdi::ApiCall;

// One update at most: a context pair, four regions, two pens, one copy, one
// stretch, two outlines; and every object made is deleted again.
TEST(LensUpdateCalls, StayWithinTheBudget)
{
  testenv::freshDevice();
  testenv::startProgram();
  testenv::pumpMessages();
  LensSettings.border = 1;
  UpdateLens(100, 150, 1);
  struct Mode {
    int32_t docking, zoom;
  };
  for (Mode mode : { Mode { DockFloating, 2 }, Mode { DockFloating, 1 }, Mode { DockTopBottom, 3 },
           Mode { DockLeftRight, 5 } }) {
    LensSettings.docking = mode.docking;
    LensSettings.zoom = mode.zoom;
    gdi::reset_api_calls();
    UpdateLens(LensState.anchorX + 7, LensState.anchorY + 5, 0);
    EXPECT_EQ(gdi::api_calls(ApiCall::GetDC), 1u);
    EXPECT_EQ(gdi::api_calls(ApiCall::ReleaseDC), 1u);
    EXPECT_LE(gdi::api_calls(ApiCall::CreateRectRgn), 4u);
    EXPECT_LE(gdi::api_calls(ApiCall::CreatePen), 2u);
    EXPECT_LE(gdi::api_calls(ApiCall::BitBlt), 1u);
    EXPECT_LE(gdi::api_calls(ApiCall::StretchBlt), 1u);
    EXPECT_LE(gdi::api_calls(ApiCall::Rectangle), 2u);
    EXPECT_EQ(gdi::api_calls(ApiCall::DeleteObject),
        gdi::api_calls(ApiCall::CreateRectRgn) + gdi::api_calls(ApiCall::CreatePen));
  }
  ReleaseSnapshot();
}

}
