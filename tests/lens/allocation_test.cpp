// A lens update, as each stylus move makes one, allocates no heap memory in
// the program or the platform once warm, and writes only the uncovered old
// lens, the new lens and nothing beyond.
#include "lens/drawing.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/core/api_calls.h"
#include "platform/gdi/stats.h"
#include "settings/settings.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Each docking mode on each screen format.
class LensUpdates : public testenv::ProgramTest,
                    public testing::WithParamInterface<std::tuple<int32_t, device::ScreenFormat>> {
protected:
  LensUpdates() { setup.format = std::get<1>(GetParam()); }
};

TEST_P(LensUpdates, AllocateNothingOnceWarm)
{
  LensSettings.docking = std::get<0>(GetParam());
  UpdateLens(60, 60, 1);
  UpdateLens(61, 62, 0);
  uint64_t before = testenv::heapAllocations();
  ::operator delete(::operator new(8)); // a direct call, never elided
  ASSERT_EQ(testenv::heapAllocations(), before + 1) << "the counting operator new is not in use";
  before = testenv::heapAllocations();
  for (int step = 0; step < 200; ++step)
    UpdateLens(60 + step % 120, 60 + step % 200, 0);
  EXPECT_EQ(testenv::heapAllocations(), before);
}

INSTANTIATE_TEST_SUITE_P(Lens, LensUpdates,
    testing::Combine(testing::Values(DockFloating, DockTopBottom, DockLeftRight),
        testing::Values(device::ScreenFormat::Rgb565, device::ScreenFormat::Xrgb8888)));

// Moving a floating lens (no outline) by (dx, dy) writes the new lens and the
// part of the old one it uncovers: 120 x 160 + the L-shaped strip.
class LensUpdatePixels : public testenv::ProgramTest { };

TEST_F(LensUpdatePixels, WriteTheNewLensAndTheUncoveredOldOne)
{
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
}

}

namespace {

// One update at most: a context pair, four regions, two pens, one copy, one
// stretch, two outlines; and every object made is deleted again.
class LensUpdateCalls : public testenv::ProgramTest { };

TEST_F(LensUpdateCalls, StayWithinTheBudget)
{
  LensSettings.border = 1;
  UpdateLens(100, 150, 1);
  struct Mode {
    int32_t docking, zoom;
  };
  for (Mode mode : { Mode { DockFloating, 2 }, Mode { DockFloating, 1 }, Mode { DockTopBottom, 3 },
           Mode { DockLeftRight, 5 } }) {
    LensSettings.docking = mode.docking;
    LensSettings.zoom = mode.zoom;
    platform::reset_api_calls();
    UpdateLens(LensState.anchorX + 7, LensState.anchorY + 5, 0);
    EXPECT_EQ(platform::api_calls("GetDC"), 1u);
    EXPECT_EQ(platform::api_calls("ReleaseDC"), 1u);
    EXPECT_LE(platform::api_calls("CreateRectRgn"), 4u);
    EXPECT_LE(platform::api_calls("CreatePen"), 2u);
    EXPECT_LE(platform::api_calls("BitBlt"), 1u);
    EXPECT_LE(platform::api_calls("StretchBlt"), 1u);
    EXPECT_LE(platform::api_calls("Rectangle"), 2u);
    EXPECT_EQ(platform::api_calls("DeleteObject"),
        platform::api_calls("CreateRectRgn") + platform::api_calls("CreatePen"));
  }
}

}
