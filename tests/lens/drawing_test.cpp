#include "app/app_state.h"
#include "app/startup.h"
#include "lens/drawing.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/gdi/stats.h"
#include "settings/settings.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

constexpr uint32_t MARKER = 0xFF00FF;

class LensDrawing : public testenv::ProgramTest {
protected:
  LensDrawing() { starts = testenv::ProgramStart::Nothing; }

  void SetUp() override
  {
    ProgramTest::SetUp();
    testenv::paintScreenPattern(11);
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x)
        frozen.push_back(testenv::screenPixel(x, y));
    start();
    // As after the first touch: the menu bar no longer covers the bottom.
    ShowWindow(AppState.menuBar, SW_HIDE);
    testenv::pumpMessages();
    LensSettings = { 120, 160, 2, 0, 0, DockFloating, 0 };
  }
  uint32_t frozenAt(int64_t x, int64_t y) const { return frozen[size_t(y * 240 + x)]; }

  void fillWindow(uint32_t rgb)
  {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    RECT all { 0, 0, 240, 320 };
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    marker = testenv::screenPixel(0, 0);
  }

  // Calls fn with a context of the main window and returns the pixels it wrote.
  template <typename Fn>
  uint64_t pixelsWrittenBy(Fn&& fn)
  {
    HDC dc = GetDC(window);
    gdi::reset_pixels_written();
    fn(dc);
    uint64_t written = gdi::pixels_written();
    ReleaseDC(window, dc);
    return written;
  }

  // Every screen pixel is the frozen image inside `restored` and the marker
  // outside it.
  void expectRestoredExactly(const RECT& restored)
  {
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) {
        bool inside = x >= restored.left && x <= restored.right && y >= restored.top && y <= restored.bottom;
        ASSERT_EQ(testenv::screenPixel(x, y), inside ? frozenAt(x, y) : marker) << x << "," << y;
      }
  }

  std::vector<uint32_t> frozen;
  uint32_t marker {};
};

struct DrawCase {
  int32_t docking, zoom, x, y;
  RECT lens;
  int32_t anchorX, anchorY;
  int32_t originX, originY;
};

const DrawCase DRAW_CASES[] = {
  { DockFloating, 2, 100, 150, { 40, 70, 159, 229 }, 100, 150, -100, -150 },
  { DockFloating, 3, 100, 150, { 40, 70, 159, 229 }, 100, 150, -200, -300 },
  { DockTopBottom, 2, 100, 200, { 1, 1, 239, 160 }, 100, 200, -100, -399 },
  { DockTopBottom, 2, 100, 300, { 1, 1, 239, 160 }, 100, 240, -100, -479 },
  { DockTopBottom, 3, 100, 300, { 1, 1, 239, 160 }, 100, 267, -200, -800 },
  { DockTopBottom, 2, 100, 100, { 1, 159, 239, 319 }, 100, 100, -100, -41 },
  { DockLeftRight, 2, 200, 50, { 1, 1, 120, 319 }, 180, 50, -359, -50 },
  { DockLeftRight, 3, 200, 50, { 1, 1, 120, 319 }, 200, 50, -599, -100 },
  { DockLeftRight, 2, 30, 50, { 118, 1, 239, 319 }, 30, 50, 58, -50 },
};

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Each row: the rectangle, the lowered anchor, and every lens pixel showing
// the frozen pixel that the row's origin puts there.
TEST_F(LensDrawing, WorkedExamples)
{
  for (const DrawCase& c : DRAW_CASES) {
    LensSettings.docking = c.docking;
    LensSettings.zoom = c.zoom;
    UpdateLens(c.x, c.y, 1);
    EXPECT_EQ(LensState.lens.left, c.lens.left);
    EXPECT_EQ(LensState.lens.top, c.lens.top);
    EXPECT_EQ(LensState.lens.right, c.lens.right);
    EXPECT_EQ(LensState.lens.bottom, c.lens.bottom);
    EXPECT_EQ(LensState.anchorX, c.anchorX);
    EXPECT_EQ(LensState.anchorY, c.anchorY);
    for (int y = std::max<int>(c.lens.top, 0); y <= std::min<int>(c.lens.bottom, 319); ++y)
      for (int x = std::max<int>(c.lens.left, 0); x <= std::min<int>(c.lens.right, 239); ++x) {
        int64_t sx = FloorDiv(x - c.originX, c.zoom), sy = FloorDiv(y - c.originY, c.zoom);
        if (sx < 0 || sy < 0 || sx >= 240 || sy >= 320)
          continue;
        ASSERT_EQ(testenv::screenPixel(x, y), frozenAt(sx, sy)) << "docking " << c.docking << " zoom " << c.zoom
                                                                << " at " << x << "," << y;
      }
  }
}

TEST_F(LensDrawing, OnePixelMoveRestoresOnlyColumn40)
{
  fillWindow(MARKER);
  LensState.previousLens = { 40, 70, 159, 229 };
  LensState.lens = { 41, 70, 160, 229 };
  EXPECT_EQ(pixelsWrittenBy([](HDC dc) { EraseOldLens(dc); }), 160u);
  expectRestoredExactly({ 40, 70, 40, 229 });
}

TEST_F(LensDrawing, BandMovingDownRestoresRows1To158)
{
  fillWindow(MARKER);
  LensState.previousLens = { 1, 1, 239, 160 };
  LensState.lens = { 1, 159, 239, 319 };
  EXPECT_EQ(pixelsWrittenBy([](HDC dc) { EraseOldLens(dc); }), 158u * 239u);
  expectRestoredExactly({ 1, 1, 239, 158 });
}

TEST_F(LensDrawing, FloatingLensAtTheSamePointDrawsNothing)
{
  UpdateLens(100, 150, 1);
  gdi::reset_pixels_written();
  UpdateLens(100, 150, 0);
  EXPECT_EQ(gdi::pixels_written(), 0u);
  EXPECT_EQ(LensState.previousLens.left, 40);
}

TEST_F(LensDrawing, DockedBandAtTheSamePlaceIsRedrawnWithoutRestoring)
{
  LensSettings.docking = DockTopBottom;
  UpdateLens(100, 200, 1);
  gdi::reset_pixels_written();
  UpdateLens(100, 210, 0);
  EXPECT_EQ(gdi::pixels_written(), 239u * 160u);
  EXPECT_EQ(testenv::screenPixel(100, 1), frozenAt(100, 210)); // the band's top row shows the anchor's row
}

TEST_F(LensDrawing, FullRedrawRestoresNothing)
{
  fillWindow(MARKER);
  LensState.previousLens = { 0, 0, 30, 30 };
  LensState.lens = { 40, 70, 159, 229 };
  UpdateLens(100, 150, 1);
  EXPECT_EQ(testenv::screenPixel(10, 10), marker);
  EXPECT_NE(testenv::screenPixel(100, 150), marker);
}

// Modes 2, 3 and others keep the rectangle and draw only the outline.
TEST_F(LensDrawing, UnknownModesDrawOnlyTheOutline)
{
  for (int32_t mode : { 2, 3, 77 }) {
    fillWindow(MARKER);
    LensSettings.docking = mode;
    LensSettings.border = 1;
    LensState.lens = LensState.previousLens = { 40, 70, 159, 229 };
    UpdateLens(10, 10, 0);
    EXPECT_EQ(LensState.lens.left, 40);
    EXPECT_EQ(LensState.previousLens.right, 159);
    EXPECT_EQ(testenv::screenPixel(100, 150), marker) << mode;
    EXPECT_EQ(testenv::screenPixel(40, 70), 0u) << mode;
    EXPECT_EQ(testenv::screenPixel(42, 72), 0xFFFFFFu) << mode;
  }
}

// Any nonzero border draws both outlines; the columns between show the image.
TEST_F(LensDrawing, BorderOutlinesTheLens)
{
  LensSettings.border = 7;
  UpdateLens(100, 150, 1);
  for (int y : { 70, 228 })
    EXPECT_EQ(testenv::screenPixel(100, y), 0u);
  for (int x : { 40, 158 })
    EXPECT_EQ(testenv::screenPixel(x, 150), 0u);
  for (int x : { 42, 156 })
    EXPECT_EQ(testenv::screenPixel(x, 150), 0xFFFFFFu);
  for (int y : { 72, 226 })
    EXPECT_EQ(testenv::screenPixel(100, y), 0xFFFFFFu);
  EXPECT_EQ(testenv::screenPixel(159, 150), frozenAt(100 + FloorDiv(159 - 100, 2), 150));
}

// The outline on every pixel of the lens, in both screen formats: black on
// columns 40 and 158 and rows 70 and 228, white on columns 42 and 156 and
// rows 72 and 226; everything else in the lens (columns 41, 157 and 159,
// rows 71, 227 and 229 among it) shows the enlarged image, and outside the
// lens the screen is untouched.
class LensBorder : public LensDrawing, public testing::WithParamInterface<device::ScreenFormat> {
protected:
  LensBorder() { setup.format = GetParam(); }
};

TEST_P(LensBorder, LiesOnTheDocumentedColumnsAndRows)
{
  LensSettings.border = 1;
  UpdateLens(100, 150, 1);
  auto on_outline = [](int x, int y, int left, int top, int right, int bottom) {
    bool inside = x >= left && x <= right && y >= top && y <= bottom;
    return inside && (x == left || x == right || y == top || y == bottom);
  };
  for (int y = 70; y <= 229; ++y)
    for (int x = 40; x <= 159; ++x) {
      uint32_t expected = on_outline(x, y, 40, 70, 158, 228) ? 0x000000u
          : on_outline(x, y, 42, 72, 156, 226)                ? 0xFFFFFFu
                                                              : frozenAt(100 + FloorDiv(x - 100, 2), 150 + FloorDiv(y - 150, 2));
      ASSERT_EQ(testenv::screenPixel(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(testenv::screenPixel(160, 100), frozenAt(160, 100));
}

INSTANTIATE_TEST_SUITE_P(Formats, LensBorder, testing::Values(device::ScreenFormat::Rgb565, device::ScreenFormat::Xrgb8888),
    [](const testing::TestParamInfo<device::ScreenFormat>& info) {
      return info.param == device::ScreenFormat::Rgb565 ? "Rgb565" : "Xrgb8888";
    });

// zoom 1: the floating lens shows the frozen screen at its own size.
TEST_F(LensDrawing, ZoomOneShowsTheScreenUnchanged)
{
  LensSettings.zoom = 1;
  UpdateLens(100, 150, 1);
  for (int y = 70; y <= 229; ++y)
    for (int x = 40; x <= 159; ++x)
      ASSERT_EQ(testenv::screenPixel(x, y), frozenAt(x, y));
}

// Hand-edited settings far outside their ranges: no overflow, no division by
// zero, and a lens no larger than the limits (the sanitizers watch).
struct TinyLens {
  int32_t docking, width, height;
};

// However small the lens (down to none: the size slider's low end, or a
// value set by hand), every move erases all it drew: outside the lens the
// screen is the frozen one.
TEST_F(LensDrawing, ASmallOrEmptyLensLeavesNoTrail)
{
  const TinyLens lenses[] = {
    { DockFloating, 0, 160 }, { DockFloating, 120, 0 }, { DockFloating, 0, 0 }, { DockFloating, 1, 1 },
    { DockFloating, 1, 160 }, { DockFloating, 3, 3 }, { DockFloating, 5, 5 }, { DockFloating, 6, 6 },
    { DockTopBottom, 240, 0 }, { DockLeftRight, 0, 320 }, { DockFloating, 120, 160 },
  };
  for (const TinyLens& tiny : lenses) {
    SCOPED_TRACE(testing::Message() << "docking " << tiny.docking << ", " << tiny.width << " x " << tiny.height);
    HDC dc = GetDC(window);
    PaintSnapshot(dc);
    ReleaseDC(window, dc);
    LensSettings = { tiny.width, tiny.height, 2, 1, 0, tiny.docking, 0 };
    UpdateLens(100, 150, 1);
    for (POINT p : { POINT { 110, 150 }, POINT { 130, 175 }, POINT { 100, 20 }, POINT { 20, 300 }, POINT { 140, 160 } })
      UpdateLens(p.x, p.y, 0);
    const RECT& lens = LensState.lens;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) {
        bool inside = x >= lens.left && x <= lens.right && y >= lens.top && y <= lens.bottom;
        if (!inside) {
          ASSERT_EQ(testenv::screenPixel(x, y), frozenAt(x, y)) << x << "," << y;
        }
      }
  }
}

TEST_F(LensDrawing, ExtremeSettingsStaySane)
{
  const int32_t zooms[] = { 0, -3, INT32_MAX, INT32_MIN };
  const int32_t sizes[] = { -50, 0, INT32_MAX, INT32_MIN };
  for (int32_t docking : { DockFloating, DockTopBottom, DockLeftRight })
    for (int32_t zoom : zooms)
      for (int32_t size : sizes) {
        LensSettings = { size, size, zoom, 1, 0, docking, 0 };
        for (POINT p : { POINT { 0, 0 }, POINT { 65535, 65535 }, POINT { 100, 150 } }) {
          UpdateLens(p.x, p.y, 0);
          EXPECT_LE(int64_t(LensState.lens.right) - LensState.lens.left, int64_t(MAX_LENS_SIZE) + 2);
        }
      }
  LensSettings = { 120, 160, 0, 0, 0, DockFloating, 0 };
  UpdateLens(100, 150, 1);
  EXPECT_EQ(testenv::screenPixel(60, 90), frozenAt(60, 90)); // a zoom below 1 draws as 1
}

}
