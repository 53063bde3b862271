// The lens update's calls, repeated, allocate no heap memory once warm.
#include "fake_windows.h"
#include "gdi_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

constexpr int W = 240, H = 320, LensW = 120, LensH = 160;

struct Lens {
  int left, top, right, bottom; // inclusive
};

Lens floating_lens(int x, int y) { return { x - LensW / 2, y - LensH / 2, x + (LensW - 1) / 2, y + (LensH - 1) / 2 }; }

// One update of the floating lens at zoom 2, call for call as the program
// makes it.
void update_lens(HDC dc, HDC snapshot, const Lens& old_lens, const Lens& lens, int x, int y)
{
  HRGN old_region = CreateRectRgn(old_lens.left, old_lens.top, old_lens.right + 1, old_lens.bottom + 1);
  HRGN new_region = CreateRectRgn(lens.left, lens.top, lens.right + 1, lens.bottom + 1);
  HRGN uncovered = CreateRectRgn(0, 0, 1, 1);
  CombineRgn(uncovered, old_region, new_region, RGN_DIFF);
  SelectClipRgn(dc, uncovered);
  BitBlt(dc, 0, 0, W, H, snapshot, 0, 0, SRCCOPY);
  SelectClipRgn(dc, nullptr);
  DeleteObject(old_region);
  DeleteObject(new_region);
  DeleteObject(uncovered);

  HRGN lens_region = CreateRectRgn(lens.left, lens.top, lens.right + 1, lens.bottom + 1);
  SelectClipRgn(dc, lens_region);
  StretchBlt(dc, -x, -y, W * 2, H * 2, snapshot, 0, 0, W, H, SRCCOPY);
  SelectClipRgn(dc, nullptr);
  DeleteObject(lens_region);

  HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
  HPEN black = CreatePen(PS_SOLID, 1, 0x000000), white = CreatePen(PS_SOLID, 1, 0xffffff);
  HGDIOBJ old_brush = SelectObject(dc, hollow);
  HGDIOBJ old_pen = SelectObject(dc, black);
  Rectangle(dc, lens.left, lens.top, lens.right, lens.bottom);
  SelectObject(dc, white);
  Rectangle(dc, lens.left + 2, lens.top + 2, lens.right - 2, lens.bottom - 2);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(white);
  DeleteObject(black);
}

// The stylus walks a loop over the screen; returns the allocations of the
// second and later rounds.
template <typename GetContext, typename ReleaseContext>
uint64_t allocations_during_walk(HDC snapshot, GetContext get, ReleaseContext release)
{
  uint64_t counted = 0;
  for (int round = 0; round < 3; ++round) {
    uint64_t before = testenv::heapAllocations();
    Lens old_lens = floating_lens(0, 0);
    for (int step = 0; step < 60; ++step) {
      int x = 40 + (step * 7) % 160, y = 50 + (step * 11) % 220;
      Lens lens = floating_lens(x, y);
      HDC dc = get();
      update_lens(dc, snapshot, old_lens, lens, x, y);
      release(dc);
      old_lens = lens;
    }
    if (round > 0)
      counted += testenv::heapAllocations() - before;
  }
  return counted;
}

class SteadyState : public testing::TestWithParam<Format> {
};

TEST_P(SteadyState, LensUpdatesAllocateNothing)
{
  uint64_t before = testenv::heapAllocations();
  ::operator delete(::operator new(8)); // a direct call: never elided
  ASSERT_EQ(testenv::heapAllocations(), before + 1) << "the counting operator new is not in use";
  Canvas screen(GetParam(), W, H);
  HDC snapshot = CreateCompatibleDC(screen.dc());
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc(), W, H);
  HGDIOBJ displaced = SelectObject(snapshot, bitmap);

  // On a memory context standing for the window.
  HDC window_like = CreateCompatibleDC(screen.dc());
  HBITMAP target = CreateCompatibleBitmap(screen.dc(), W, H);
  HGDIOBJ displaced_target = SelectObject(window_like, target);
  EXPECT_EQ(allocations_during_walk(snapshot, [&] { return window_like; }, [](HDC) { }), 0u);
  SelectObject(window_like, displaced_target);
  DeleteDC(window_like);
  DeleteObject(target);

  // On the window itself, through GetDC and ReleaseDC.
  gdi_test::FakeWindows windows;
  HWND window = windows.add(0, 0, W, H);
  EXPECT_EQ(allocations_during_walk(snapshot, [&] { return GetDC(window); }, [&](HDC dc) { ReleaseDC(window, dc); }), 0u);

  SelectObject(snapshot, displaced);
  DeleteDC(snapshot);
  DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Formats, SteadyState, testing::ValuesIn(gdi_test::screen_formats),
    [](const testing::TestParamInfo<Format>& info) { return gdi_test::name_of(info.param); });

}
