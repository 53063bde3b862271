/*
 * Checks that a window's device context draws at the window's place on the screen, only within its
 * visible part, and follows changes made while the context is held. FakeWindows stands in for the
 * window system: the tests add windows to it and alter their position, visible region or hidden
 * flag. They then clear the screen to black, fill an oversized rectangle with white and count
 * white pixels, so the count is the area that clipping let through.
 */
#include "fake_windows.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using gdi_test::FakeWindows;
using gdi_test::Format;

constexpr COLORREF Black = 0x000000, White = 0xffffff;

// White pixels of the screen inside the area.
int white_pixels(const Canvas& screen, const gdi::IntRect& area)
{
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      count += screen.pixel(x, y) == White;
  return count;
}

struct WindowScene : testing::Test {
  Canvas screen { Format::Screen565, 64, 48 };
  FakeWindows windows;
  // In window coordinates, and large enough to pass every screen edge from the window positions
  // used here, so only clipping limits the fill.
  RECT everything { -100, -100, 100, 100 };
  HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);

  void clear() { screen.fill([](int, int) { return Black; }); }
  int all_white() { return white_pixels(screen, { 0, 0, 64, 48 }); }
};

TEST_F(WindowScene, DrawsAtTheWindowsPlaceWithinItsVisiblePart)
{
  HWND window = windows.add(10, 20, 30, 20);
  // Another window covers the top-right corner: the visible part loses it.
  gdi::Region cover(gdi::IntRect { 30, 15, 60, 30 });
  // The visible region is in screen coordinates; the cover takes columns 30 to 40 and rows 20 to
  // 30 from it, 10 by 10 pixels.
  windows[window].visible.combine(windows[window].visible, cover, gdi::RegionOp::Diff);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  clear();
  FillRect(dc, &everything, white);
  EXPECT_EQ(all_white(), 30 * 20 - 10 * 10);
  EXPECT_EQ(white_pixels(screen, { 10, 20, 40, 40 }), 30 * 20 - 10 * 10);
  EXPECT_EQ(screen.pixel(10, 20), White);
  EXPECT_EQ(GetPixel(dc, 0, 0), White); // window coordinates
  // Window point (25, 5) is screen point (35, 25), which lies under the cover.
  EXPECT_EQ(GetPixel(dc, 25, 5), CLR_INVALID);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ((std::vector<LONG> { box.left, box.top, box.right, box.bottom }), (std::vector<LONG> { 0, 0, 30, 20 }));

  // The window moves while the context is held: the next call follows it.
  windows[window].x = 0;
  windows[window].y = 0;
  windows[window].visible.set_rect({ 0, 0, 5, 5 });
  clear();
  FillRect(dc, &everything, white);
  EXPECT_EQ(all_white(), 25);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0); // a window's context, released with its window
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, dc), 0);
}

TEST_F(WindowScene, PaintClipAndClipRegionNarrowEachOther)
{
  HWND window = windows.add(8, 8, 40, 30);
  // In window coordinates: cut with the clip from 5 to 30 it leaves 5 to 10 each way, which the
  // window's place at (8, 8) turns into 13 to 18 on the screen.
  gdi::Region update(gdi::IntRect { 0, 0, 10, 10 });
  HDC dc = gdi::create_window_dc(window, &update);
  HRGN clip = CreateRectRgn(5, 5, 30, 30);
  SelectClipRgn(dc, clip);
  // SelectClipRgn works on a copy, so the handle can go before the drawing.
  DeleteObject(clip);
  clear();
  FillRect(dc, &everything, white);
  EXPECT_EQ(all_white(), 25);
  EXPECT_EQ(white_pixels(screen, { 13, 13, 18, 18 }), 25);
  EXPECT_FALSE(DeleteDC(dc)); // not a memory context
  EXPECT_TRUE(gdi::release_window_dc(dc));
}

TEST_F(WindowScene, HiddenOrVanishedWindowsDrawNothing)
{
  HWND window = windows.add(0, 0, 64, 48);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0x9990))), nullptr);
  HDC dc = GetDC(window);
  windows[window].hidden = true;
  clear();
  // Drawing with nothing visible still reports success.
  EXPECT_TRUE(FillRect(dc, &everything, white));
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  windows.remove(window);
  EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  EXPECT_EQ(all_white(), 0);
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(gdi::release_window_dc(memory));
  DeleteDC(memory);
}

}
