/*
 * Takes a snapshot of a painted screen before each test, then checks releasing, retaking and
 * painting it. The tests share the global Snapshot, whose handles a release clears, so they copy a
 * handle first when they need the old one afterwards.
 */
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "tests/support/program_env.h"

#include <gtest/gtest.h>

namespace {

class SnapshotTest : public testing::Test {
protected:
  void SetUp() override
  {
    testenv::freshDevice();
    testenv::paintScreenPattern(3);
    LensState.screenWidth = 240;
    LensState.screenHeight = 320;
    HDC screen = GetDC(NULL);
    TakeSnapshot(screen);
    ReleaseDC(NULL, screen);
  }
  // Also runs after a test that released the snapshot itself, so it relies on a repeated release
  // doing nothing.
  void TearDown() override { ReleaseSnapshot(); }
};

TEST_F(SnapshotTest, ReleasingTwiceIsReleasingOnce)
{
  HBITMAP bitmap = Snapshot.bitmap;
  ReleaseSnapshot();
  ReleaseSnapshot();
  EXPECT_EQ(Snapshot.bitmap, HBITMAP(NULL));
  EXPECT_EQ(Snapshot.memoryDC, HDC(NULL));
  EXPECT_FALSE(DeleteObject(bitmap)); // already gone
}

TEST_F(SnapshotTest, TakingAgainReleasesTheOldOne)
{
  HBITMAP oldBitmap = Snapshot.bitmap;
  HDC oldDC = Snapshot.memoryDC;
  HDC screen = GetDC(NULL);
  TakeSnapshot(screen);
  ReleaseDC(NULL, screen);
  // FALSE means the handle is already gone, so TakeSnapshot freed the old pair itself.
  EXPECT_FALSE(DeleteDC(oldDC));
  EXPECT_FALSE(DeleteObject(oldBitmap));
  EXPECT_NE(Snapshot.memoryDC, HDC(NULL));
}

// The paint covers exactly the target's pixels (0, 0) to (239, 319), and
// after the release it leaves the target as it was.
TEST_F(SnapshotTest, PaintsTheWholeFrozenScreenUntilReleased)
{
  std::vector<uint32_t> frozen;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x)
      frozen.push_back(testenv::screenPixel(x, y));
  // Another pattern replaces the frozen one on the screen, so the match below has to come from the
  // snapshot.
  testenv::paintScreenPattern(4);
  HDC screen = GetDC(NULL);
  PaintSnapshot(screen);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x)
      ASSERT_EQ(testenv::screenPixel(x, y), frozen[size_t(y * 240 + x)]) << x << "," << y;

  testenv::paintScreenPattern(5);
  uint32_t before = testenv::screenPixel(17, 33);
  ReleaseSnapshot();
  PaintSnapshot(screen);
  EXPECT_EQ(testenv::screenPixel(17, 33), before);
  ReleaseDC(NULL, screen);
}

}
