#include "gdi_test_support.h"

#include "platform/gdi/stats.h"

#include <map>

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

constexpr COLORREF Black = 0x000000, White = 0xffffff, Red = 0x0000ff, Blue = 0xff0000;

class DrawTest : public testing::TestWithParam<Format> {
};

// The canvas against a picture given as one character a pixel.
void expect_picture(const Canvas& canvas, const std::vector<std::string>& rows, const std::map<char, COLORREF>& colours)
{
  for (int y = 0; y < int(rows.size()); ++y)
    for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
      ASSERT_EQ(canvas.pixel(x, y), canvas.stored(colours.at(rows[size_t(y)][size_t(x)]))) << "at " << x << "," << y;
}

TEST_P(DrawTest, FillRectCoversLeftTopButNotRightBottom)
{
  Canvas canvas(GetParam(), 8, 6);
  canvas.fill([](int, int) { return Black; });
  HBRUSH red = CreateSolidBrush(Red);
  RECT box { 2, 1, 5, 4 };
  EXPECT_TRUE(FillRect(canvas.dc(), &box, red));
  RECT inverted { 6, 5, 4, 4 }; // right < left: empty
  FillRect(canvas.dc(), &inverted, red);
  expect_picture(canvas,
      { "........",
        "..rrr...",
        "..rrr...",
        "..rrr...",
        "........",
        "........" },
      { { '.', Black }, { 'r', Red } });
  DeleteObject(red);
}

struct RectangleCase {
  const char* name;
  RECT box;
  int pen;   // stock pen index
  int brush; // stock brush index, or -1 for a blue solid brush
  std::vector<std::string> picture;
};

const RectangleCase rectangle_cases[] = {
  { "outline and fill", { 1, 1, 7, 5 }, WHITE_PEN, -1,
      { "........",
        ".wwwwww.",
        ".wbbbbw.",
        ".wbbbbw.",
        ".wwwwww.",
        "........" } },
  { "hollow brush leaves the inside", { 1, 1, 7, 5 }, WHITE_PEN, NULL_BRUSH,
      { "........",
        ".wwwwww.",
        ".w....w.",
        ".w....w.",
        ".wwwwww.",
        "........" } },
  { "null pen fills one less", { 1, 1, 7, 5 }, NULL_PEN, -1,
      { "........",
        ".bbbbb..",
        ".bbbbb..",
        ".bbbbb..",
        "........",
        "........" } },
  { "swapped corners", { 7, 5, 1, 1 }, WHITE_PEN, NULL_BRUSH,
      { "........",
        ".wwwwww.",
        ".w....w.",
        ".w....w.",
        ".wwwwww.",
        "........" } },
  { "one column wide", { 2, 1, 3, 5 }, WHITE_PEN, -1,
      { "........",
        "..w.....",
        "..w.....",
        "..w.....",
        "..w.....",
        "........" } },
  { "zero wide draws nothing", { 2, 1, 2, 5 }, WHITE_PEN, -1,
      { "........", "........", "........", "........", "........", "........" } },
  { "cut by the surface edges", { -2, -1, 10, 3 }, WHITE_PEN, -1,
      { "bbbbbbbb",
        "bbbbbbbb",
        "wwwwwwww",
        "........",
        "........",
        "........" } },
};

TEST_P(DrawTest, RectangleOutlinesTheEndExclusiveBox)
{
  for (const RectangleCase& c : rectangle_cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(GetParam(), 8, 6);
    canvas.fill([](int, int) { return Black; });
    HBRUSH blue = CreateSolidBrush(Blue);
    HGDIOBJ old_pen = SelectObject(canvas.dc(), GetStockObject(c.pen));
    HGDIOBJ old_brush = SelectObject(canvas.dc(), c.brush < 0 ? blue : GetStockObject(c.brush));
    EXPECT_TRUE(Rectangle(canvas.dc(), c.box.left, c.box.top, c.box.right, c.box.bottom));
    expect_picture(canvas, c.picture, { { '.', Black }, { 'w', White }, { 'b', Blue } });
    SelectObject(canvas.dc(), old_pen);
    SelectObject(canvas.dc(), old_brush);
    EXPECT_TRUE(DeleteObject(blue));
  }
}

TEST_P(DrawTest, ClipRegionLimitsEveryDrawingCall)
{
  Canvas canvas(GetParam(), 8, 6);
  canvas.fill([](int, int) { return Black; });
  HRGN left = CreateRectRgn(0, 0, 3, 6), right = CreateRectRgn(5, 2, 8, 4), both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, left, right, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(canvas.dc(), both), COMPLEXREGION);
  DeleteObject(both); // the context holds a copy
  RECT all { 0, 0, 8, 6 };
  FillRect(canvas.dc(), &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SetPixel(canvas.dc(), 4, 0, Red), CLR_INVALID);
  EXPECT_EQ(GetPixel(canvas.dc(), 4, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 5, Red), canvas.stored(Red));
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 5), canvas.stored(Red));
  RECT box;
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
  EXPECT_EQ((std::vector<LONG> { box.left, box.top, box.right, box.bottom }), (std::vector<LONG> { 0, 0, 8, 6 }));
  expect_picture(canvas,
      { "www.....",
        "www.....",
        "www..www",
        "www..www",
        "www.....",
        "wrw....." },
      { { '.', Black }, { 'w', White }, { 'r', Red } });
  EXPECT_EQ(SelectClipRgn(canvas.dc(), nullptr), SIMPLEREGION);
  FillRect(canvas.dc(), &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(canvas.pixel(4, 0), White);
  DeleteObject(left);
  DeleteObject(right);
}

TEST_P(DrawTest, LensBorderLiesOnTheDocumentedColumnsAndRows)
{
  constexpr int W = 240, H = 320, Z = 2;
  Canvas screen(GetParam(), W, H);
  // The snapshot, as the program takes it: a pattern never pure black or white.
  auto pattern = [](int x, int y) { return COLORREF(RGB(40 + x % 100, 60 + y % 120, 90)); };
  HDC memory = CreateCompatibleDC(screen.dc());
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc(), W, H);
  HGDIOBJ displaced = SelectObject(memory, bitmap);
  screen.fill(pattern);
  BitBlt(memory, 0, 0, W, H, screen.dc(), 0, 0, SRCCOPY);

  RECT lens { 40, 70, 159, 229 };
  HRGN region = CreateRectRgn(lens.left, lens.top, lens.right + 1, lens.bottom + 1);
  SelectClipRgn(screen.dc(), region);
  StretchBlt(screen.dc(), -100, -150, W * Z, H * Z, memory, 0, 0, W, H, SRCCOPY);
  SelectClipRgn(screen.dc(), nullptr);
  DeleteObject(region);

  HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
  HPEN black = CreatePen(PS_SOLID, 1, Black), white = CreatePen(PS_SOLID, 1, White);
  HGDIOBJ old_brush = SelectObject(screen.dc(), hollow);
  HGDIOBJ old_pen = SelectObject(screen.dc(), black);
  Rectangle(screen.dc(), lens.left, lens.top, lens.right, lens.bottom);
  SelectObject(screen.dc(), white);
  Rectangle(screen.dc(), lens.left + 2, lens.top + 2, lens.right - 2, lens.bottom - 2);
  SelectObject(screen.dc(), old_pen);
  SelectObject(screen.dc(), old_brush);
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_TRUE(DeleteObject(black));

  // Black on columns 40 and 158 and rows 70 and 228, white on columns 42
  // and 156 and rows 72 and 226; everything else in the lens (columns 41,
  // 157 and 159, rows 71, 227 and 229 among it) shows the enlarged image.
  auto on_outline = [](int x, int y, int left, int top, int right, int bottom) {
    bool inside = x >= left && x <= right && y >= top && y <= bottom;
    return inside && (x == left || x == right || y == top || y == bottom);
  };
  for (int y = 70; y <= 229; ++y)
    for (int x = 40; x <= 159; ++x) {
      COLORREF expected = on_outline(x, y, 40, 70, 158, 228) ? Black
          : on_outline(x, y, 42, 72, 156, 226)                ? White
                                                              : screen.stored(pattern((x + 100) / Z, (y + 150) / Z));
      ASSERT_EQ(screen.pixel(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(screen.pixel(160, 100), screen.stored(pattern(160, 100))); // outside the lens: untouched

  SelectObject(memory, displaced);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawTest, testing::ValuesIn(gdi_test::all_formats),
    [](const testing::TestParamInfo<Format>& info) { return gdi_test::name_of(info.param); });

TEST(PixelFormat, Rgb565WidensByBitReplication)
{
  struct Case {
    uint32_t rgb565;
    uint32_t xrgb;
  };
  for (Case c : { Case { 0xffff, 0xffffff }, Case { 0x0000, 0x000000 }, Case { 0xf800, 0xff0000 }, Case { 0x07e0, 0x00ff00 },
           Case { 0x001f, 0x0000ff }, Case { 0x0841, 0x080808 }, Case { 0x8410, 0x848284 } }) {
    EXPECT_EQ(gdi::rgb565_to_xrgb(c.rgb565), c.xrgb) << std::hex << c.rgb565;
    EXPECT_EQ(gdi::xrgb_to_rgb565(c.xrgb), c.rgb565) << std::hex << c.xrgb;
  }
  for (uint32_t p = 0; p < 0x10000; ++p)
    ASSERT_EQ(gdi::xrgb_to_rgb565(gdi::rgb565_to_xrgb(p)), p);
}

}
