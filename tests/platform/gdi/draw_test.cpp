/*
 * Draws rectangles, outlines and clipped fills on 8 by 6 canvases and compares the result, pixel
 * by pixel, with pictures written as text. The DrawTest cases run once for each entry of
 * all_formats, so the expected colours go through Canvas::stored before they are compared. Each of
 * these tests paints its own canvas black first, which makes any stray pixel show up against a '.'
 * in the picture. The last test needs no canvas: it checks the two 565 colour conversions against
 * each other.
 */
#include "gdi_test_support.h"


#include <map>

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

// A COLORREF keeps red in its lowest byte, so these read the other way round from the xrgb values
// in the conversion test below.
constexpr COLORREF Black = 0x000000, White = 0xffffff, Red = 0x0000ff, Blue = 0xff0000;

class DrawTest : public testing::TestWithParam<Format> {
};

// The canvas against a picture given as one character a pixel.
void expect_picture(const Canvas& canvas, const std::vector<std::string>& rows, const std::map<char, COLORREF>& colours)
{
  // A failed ASSERT leaves only this helper, and the calling test goes on. Pixels beyond the given
  // rows are not checked, and a character without an entry in colours makes at() throw.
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
  // If the corners were sorted instead, this would paint columns 4 and 5 of row 4, and the picture
  // would not match.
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

// The box is end-exclusive and the outline lies inside it: { 1, 1, 7, 5 } puts the border on
// columns 1 and 6 and rows 1 and 4. With the null pen the last column and row are lost too, so the
// fill covers columns 1 to 5 and rows 1 to 3. In the cut case only the bottom border, row 2, falls
// on the surface.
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
    // The old pen and brush go back first, because DeleteObject refuses a brush that is still
    // selected and its result is checked.
    SelectObject(canvas.dc(), old_pen);
    SelectObject(canvas.dc(), old_brush);
    EXPECT_TRUE(DeleteObject(blue));
  }
}

TEST_P(DrawTest, ClipRegionLimitsEveryDrawingCall)
{
  Canvas canvas(GetParam(), 8, 6);
  canvas.fill([](int, int) { return Black; });
  // Columns 0 to 2 over the full height, and columns 5 to 7 in rows 2 and 3. The third region is
  // only a destination for CombineRgn.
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
  // The clip box is the bounding box of both parts, so it spans the gap in columns 3 and 4 where
  // nothing can be drawn.
  EXPECT_EQ((std::vector<LONG> { box.left, box.top, box.right, box.bottom }), (std::vector<LONG> { 0, 0, 8, 6 }));
  expect_picture(canvas,
      { "www.....",
        "www.....",
        "www..www",
        "www..www",
        "www.....",
        "wrw....." },
      { { '.', Black }, { 'w', White }, { 'r', Red } });
  // A null region removes the clip, so pixel (4, 0), refused above, can now be painted.
  EXPECT_EQ(SelectClipRgn(canvas.dc(), nullptr), SIMPLEREGION);
  FillRect(canvas.dc(), &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(canvas.pixel(4, 0), White);
  DeleteObject(left);
  DeleteObject(right);
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawTest, testing::ValuesIn(gdi_test::all_formats),
    [](const testing::TestParamInfo<Format>& info) { return gdi_test::name_of(info.param); });

TEST(PixelFormat, Rgb565WidensByBitReplication)
{
  struct Case {
    uint32_t rgb565;
    uint32_t xrgb;
  };
  // The top bits of each channel are repeated in its low bits. In 0x8410 red is 10000, which
  // widens to 10000100 or 0x84, and green is 100000, which widens to 10000010 or 0x82.
  for (Case c : { Case { 0xffff, 0xffffff }, Case { 0x0000, 0x000000 }, Case { 0xf800, 0xff0000 }, Case { 0x07e0, 0x00ff00 },
           Case { 0x001f, 0x0000ff }, Case { 0x0841, 0x080808 }, Case { 0x8410, 0x848284 } }) {
    EXPECT_EQ(gdi::rgb565_to_xrgb(c.rgb565), c.xrgb) << std::hex << c.rgb565;
    EXPECT_EQ(gdi::xrgb_to_rgb565(c.xrgb), c.rgb565) << std::hex << c.xrgb;
  }
  // Widening must lose nothing for all 65536 values. The reverse cannot hold, since 24 bits do not
  // fit in 16.
  for (uint32_t p = 0; p < 0x10000; ++p)
    ASSERT_EQ(gdi::xrgb_to_rgb565(gdi::rgb565_to_xrgb(p)), p);
}

}
