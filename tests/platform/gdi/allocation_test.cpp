// Each drawing call, repeated on warm objects, allocates no heap memory:
// objects reuse their table slots and keep their vectors, and the
// primitives' buffers belong to the context. Checked call by call, on a
// memory context and on a window's context, in both screen formats.
#include "fake_windows.h"
#include "gdi_test_support.h"
#include "tests/support/allocation_counter.h"

#include <functional>

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

constexpr int W = 240, H = 320;

// What the calls work with: a snapshot to copy from, a region pair, a pen.
struct Objects {
  HDC snapshot;
  HRGN lens;
  HRGN old_lens;
  HRGN uncovered;
  HPEN pen;
};

struct Call {
  const char* name;
  std::function<void(HDC, const Objects&)> make;
};

// Each entry leaves things as it found them: what it creates it deletes, and a clip or selection
// it sets is undone. The next round and the next entry therefore start from the same state.
// CombineRgn overwrites uncovered with the same difference each time, so later entries can still
// use it as their clip.
const Call calls[] = {
  { "CreateRectRgn and DeleteObject", [](HDC, const Objects&) { DeleteObject(CreateRectRgn(10, 20, 130, 180)); } },
  { "CombineRgn into a complex region",
      [](HDC, const Objects& o) { CombineRgn(o.uncovered, o.old_lens, o.lens, RGN_DIFF); } },
  { "SelectClipRgn and back", [](HDC dc, const Objects& o) {
     SelectClipRgn(dc, o.uncovered);
     SelectClipRgn(dc, nullptr);
   } },
  { "BitBlt through a complex clip", [](HDC dc, const Objects& o) {
     SelectClipRgn(dc, o.uncovered);
     BitBlt(dc, 0, 0, W, H, o.snapshot, 0, 0, SRCCOPY);
     SelectClipRgn(dc, nullptr);
   } },
  { "StretchBlt at a whole factor", [](HDC dc, const Objects& o) {
     SelectClipRgn(dc, o.lens);
     StretchBlt(dc, -40, -60, W * 2, H * 2, o.snapshot, 0, 0, W, H, SRCCOPY);
     SelectClipRgn(dc, nullptr);
   } },
  { "StretchBlt at a fraction", [](HDC dc, const Objects& o) {
     SelectClipRgn(dc, o.lens);
     // 240 * 3 / 2 is 360 and 320 * 3 / 2 is 480, so a source pixel covers one and a half target
     // pixels and cannot simply be repeated a whole number of times.
     StretchBlt(dc, -40, -60, W * 3 / 2, H * 3 / 2, o.snapshot, 0, 0, W, H, SRCCOPY);
     SelectClipRgn(dc, nullptr);
   } },
  { "CreatePen and DeleteObject", [](HDC, const Objects&) { DeleteObject(CreatePen(PS_SOLID, 1, 0xffffff)); } },
  { "Rectangle outlined, hollow", [](HDC dc, const Objects& o) {
     HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
     HGDIOBJ pen = SelectObject(dc, o.pen);
     Rectangle(dc, 30, 40, 150, 200);
     // Putting the old pen back also frees o.pen from the context, so that the test can delete it
     // at the end.
     SelectObject(dc, pen);
     SelectObject(dc, brush);
   } },
  { "FillRect", [](HDC dc, const Objects&) {
     RECT box { 5, 5, 90, 70 };
     FillRect(dc, &box, HBRUSH(GetStockObject(WHITE_BRUSH)));
   } },
};

// Allocations of 50 more rounds of the call, once it has run twice.
uint64_t steady_allocations(const Call& call, const std::function<HDC()>& get, const std::function<void(HDC)>& release,
    const Objects& objects)
{
  // The two unmeasured rounds let tables and buffers reach their working size. They fetch and
  // release the context too, because the measured rounds do the same and its cost counts.
  for (int warm = 0; warm < 2; ++warm) {
    HDC dc = get();
    call.make(dc, objects);
    release(dc);
  }
  uint64_t before = testenv::heapAllocations();
  for (int round = 0; round < 50; ++round) {
    HDC dc = get();
    call.make(dc, objects);
    release(dc);
  }
  return testenv::heapAllocations() - before;
}

class SteadyState : public testing::TestWithParam<Format> {
};

TEST_P(SteadyState, DrawingCallsAllocateNothingOnceWarm)
{
  // Proves the counter first: if the replaced operator new were not linked in, every later
  // difference would be 0 and the test would pass without checking anything.
  uint64_t before = testenv::heapAllocations();
  ::operator delete(::operator new(8)); // a direct call: never elided
  ASSERT_EQ(testenv::heapAllocations(), before + 1) << "the counting operator new is not in use";
  Canvas screen(GetParam(), W, H);
  HDC snapshot = CreateCompatibleDC(screen.dc());
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc(), W, H);
  HGDIOBJ displaced = SelectObject(snapshot, bitmap);
  // The lens rectangles are both 120 by 160, the new one 5 to the right and 3 down. What old_lens
  // has beyond lens is an L of 19200 - 115 * 157 = 1145 pixels, not a rectangle, which makes it a
  // complex clip. uncovered starts as a dummy because CombineRgn needs an existing region to write
  // to.
  Objects objects { snapshot, CreateRectRgn(20, 30, 140, 190), CreateRectRgn(25, 33, 145, 193), CreateRectRgn(0, 0, 1, 1),
    CreatePen(PS_SOLID, 1, 0x000000) };
  CombineRgn(objects.uncovered, objects.old_lens, objects.lens, RGN_DIFF);

  HDC window_like = CreateCompatibleDC(screen.dc());
  HBITMAP target = CreateCompatibleBitmap(screen.dc(), W, H);
  HGDIOBJ displaced_target = SelectObject(window_like, target);
  gdi_test::FakeWindows windows;
  HWND window = windows.add(0, 0, W, H);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    // The memory context is one handle kept throughout, so get and release do nothing here; the
    // window run below takes and returns a context every round.
    EXPECT_EQ(steady_allocations(call, [&] { return window_like; }, [](HDC) { }, objects), 0u) << "memory context";
    EXPECT_EQ(steady_allocations(call, [&] { return GetDC(window); }, [&](HDC dc) { ReleaseDC(window, dc); }, objects),
        0u)
        << "window context";
  }

  SelectObject(window_like, displaced_target);
  DeleteDC(window_like);
  DeleteObject(target);
  for (HGDIOBJ object : { HGDIOBJ(objects.lens), HGDIOBJ(objects.old_lens), HGDIOBJ(objects.uncovered), HGDIOBJ(objects.pen) })
    DeleteObject(object);
  SelectObject(snapshot, displaced);
  DeleteDC(snapshot);
  DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Formats, SteadyState, testing::ValuesIn(gdi_test::screen_formats),
    [](const testing::TestParamInfo<Format>& info) { return gdi_test::name_of(info.param); });

}
