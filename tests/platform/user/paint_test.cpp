// Drawing through paint and window contexts lands only where the window may
// draw: its update region while painting, its visible region always.
#include "user_fixture.h"

#include "platform/win32/gdi.h"

namespace usertest {
namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);

HBRUSH& white_brush()
{
  static HBRUSH brush = nullptr;
  return brush;
}

PAINTSTRUCT& last_paint()
{
  static PAINTSTRUCT paint {};
  return paint;
}

// Paints its whole client area white, whatever the update region is.
LRESULT CALLBACK white_painter(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  message_log().push_back({ hwnd, message, wparam, lparam });
  if (message != WM_PAINT)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  PAINTSTRUCT& paint = last_paint();
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client {};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, white_brush());
  EndPaint(hwnd, &paint);
  return 0;
}

bool is_white(int x, int y)
{
  const device::Framebuffer& screen = device::screen();
  const uint8_t* row = screen.pixels + size_t(y) * size_t(screen.stride);
  return reinterpret_cast<const uint16_t*>(row)[x] == 0xFFFF;
}

class PaintTest : public UserTest {
protected:
  void SetUp() override
  {
    UserTest::SetUp();
    white_brush() = CreateSolidBrush(WHITE);
    WNDCLASSW painter {};
    painter.lpfnWndProc = white_painter;
    painter.lpszClassName = u"Painter";
    RegisterClassW(&painter);
    WNDCLASSW brushed {};
    brushed.lpfnWndProc = logging_procedure;
    brushed.hbrBackground = white_brush();
    brushed.lpszClassName = u"Brushed";
    RegisterClassW(&brushed);
  }

  void TearDown() override
  {
    UserTest::TearDown();
    DeleteObject(white_brush());
  }

  // Creates the window and validates it without drawing, so that the screen
  // stays black until the test paints.
  static HWND make(const WCHAR* class_name, gdi::IntRect r, HWND parent = nullptr)
  {
    HWND window = CreateWindowExW(0, class_name, u"", WS_VISIBLE | (parent ? WS_CHILD : 0), r.left, r.top,
        r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    ValidateRect(window, nullptr);
    message_log().clear();
    return window;
  }
};

TEST_F(PaintTest, BeginPaintDrawsOnlyInTheUpdateRegion)
{
  HWND window = make(u"Painter", { 10, 10, 110, 110 });
  RECT invalid { 20, 20, 40, 40 };
  InvalidateRect(window, &invalid, FALSE);
  EXPECT_TRUE(UpdateWindow(window));
  EXPECT_EQ(logged_messages(window).back(), UINT(WM_PAINT)) << "sent at once";
  EXPECT_EQ(last_paint().rcPaint.left, 20);
  EXPECT_EQ(last_paint().rcPaint.bottom, 40);
  EXPECT_FALSE(last_paint().fErase);
  struct {
    int x, y;
    bool white;
  } pixels[] = { { 30, 30, true }, { 49, 49, true }, { 29, 30, false }, { 50, 49, false }, { 70, 70, false } };
  for (const auto& p : pixels)
    EXPECT_EQ(is_white(p.x, p.y), p.white) << p.x << "," << p.y;
  message_log().clear();
  UpdateWindow(window);
  EXPECT_TRUE(message_log().empty()) << "nothing left to paint";
}

TEST_F(PaintTest, EraseFillsTheUpdateRegionWithTheClassBrush)
{
  HWND window = make(u"Brushed", { 0, 0, 100, 100 });
  RECT invalid { 50, 0, 100, 10 };
  InvalidateRect(window, &invalid, TRUE);
  UpdateWindow(window);
  EXPECT_EQ(logged_messages(window), (std::vector<UINT> { WM_PAINT, WM_ERASEBKGND }));
  EXPECT_TRUE(is_white(50, 0));
  EXPECT_TRUE(is_white(99, 9));
  EXPECT_FALSE(is_white(49, 0));
  EXPECT_FALSE(is_white(50, 10));
}

// A move that repaints takes the window's pixels along (the old and the new
// place overlap here, both ways); one that does not repaint draws nothing.
TEST_F(PaintTest, MoveCarriesThePixelsAlongOnlyWhenRepainting)
{
  HWND window = make(u"Painter", { 20, 20, 60, 60 });
  HDC dc = GetDC(window);
  RECT corner { 0, 0, 10, 10 };
  FillRect(dc, &corner, white_brush());
  ReleaseDC(window, dc);
  struct {
    int x, y;   // the window's new place
    int white;  // where its white corner must be now
  } moves[] = { { 25, 25, 25 }, { 20, 20, 20 } };
  for (const auto& m : moves) {
    MoveWindow(window, m.x, m.y, 40, 40, TRUE);
    EXPECT_TRUE(is_white(m.white, m.white)) << m.x;
    EXPECT_TRUE(is_white(m.white + 9, m.white + 9)) << m.x;
    EXPECT_FALSE(is_white(m.white + 10, m.white + 10)) << m.x;
    EXPECT_TRUE(update_of(window).empty()) << m.x;
  }
  MoveWindow(window, 100, 100, 40, 40, FALSE);
  EXPECT_FALSE(is_white(100, 100));
}

TEST_F(PaintTest, WindowContextIsClippedByWindowsAboveAndChildren)
{
  HWND bottom = make(u"Painter", { 0, 0, 240, 320 });
  make(u"Painter", { 100, 100, 150, 150 });
  make(u"Painter", { 0, 0, 20, 20 }, bottom);
  HDC dc = GetDC(bottom);
  RECT all { 0, 0, 240, 320 };
  FillRect(dc, &all, white_brush());
  ReleaseDC(bottom, dc);
  EXPECT_TRUE(is_white(99, 99));
  EXPECT_TRUE(is_white(150, 150));
  EXPECT_FALSE(is_white(100, 100)) << "under the window above";
  EXPECT_FALSE(is_white(149, 149));
  EXPECT_FALSE(is_white(10, 10)) << "under its own child";
  EXPECT_TRUE(is_white(20, 20));
}


// rcPaint bounds what the window can paint of its update region: a parent
// that clips its children gets nothing to paint where its invalid part lies
// under a visible child.
TEST_F(PaintTest, PaintRectLeavesOutWhatAChildCovers)
{
  HWND parent = CreateWindowExW(0, u"Painter", u"", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 240, 320, nullptr, nullptr,
      nullptr, nullptr);
  HWND child = make(u"Painter", { 20, 20, 120, 120 }, parent);
  ValidateRect(parent, nullptr);
  struct Case {
    const char* name;
    RECT invalid;
    bool child_visible;
    RECT painted;
  };
  const Case cases[] = {
    { "all under the child", { 30, 30, 60, 60 }, true, {} },
    { "partly under it", { 100, 30, 160, 60 }, true, { 120, 30, 160, 60 } },
    { "clear of it", { 130, 130, 140, 140 }, true, { 130, 130, 140, 140 } },
    { "under the hidden child", { 30, 30, 60, 60 }, false, { 30, 30, 60, 60 } },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ShowWindow(child, test.child_visible ? SW_SHOWNA : SW_HIDE);
    ValidateRect(parent, nullptr);
    InvalidateRect(parent, &test.invalid, FALSE);
    PAINTSTRUCT paint {};
    BeginPaint(parent, &paint);
    EndPaint(parent, &paint);
    EXPECT_EQ(paint.rcPaint.left, test.painted.left);
    EXPECT_EQ(paint.rcPaint.top, test.painted.top);
    EXPECT_EQ(paint.rcPaint.right, test.painted.right);
    EXPECT_EQ(paint.rcPaint.bottom, test.painted.bottom);
  }
}

}
}
