// DrawTextW and ExtTextOutW: what the measured box holds, prefixes, lines,
// word breaks, alignment, the background, the clip, and every pixel format.
#include "platform/gdi/text.h"
#include "text_support.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Format;

constexpr COLORREF WHITE = RGB(255, 255, 255), BLACK = RGB(0, 0, 0);

int line_height(HDC dc)
{
  TEXTMETRICW m {};
  GetTextMetricsW(dc, &m);
  return m.tmHeight;
}

struct CalcCase {
  const char16_t* text;
  UINT format;
  LONG width; // of the rectangle asked about
};

// The box DT_CALCRECT gives holds every pixel the same call draws into it,
// even unclipped; it is as tall as the call's return value.
TEST(DrawText, MeasuredBoxHoldsEveryPixelDrawn)
{
  const CalcCase cases[] = {
    { u"Vitrelo", DT_LEFT | DT_SINGLELINE, 200 },
    { u"jumpy fjord", DT_CENTER | DT_SINGLELINE | DT_VCENTER, 200 },
    { u"Wrap W", DT_RIGHT | DT_SINGLELINE | DT_BOTTOM, 10 },
    { u"&Options", DT_LEFT, 200 },
    { u"Tap && hold\nthe &lens", DT_CENTER, 200 },
    { u"two\r\nlines\rand three", DT_RIGHT, 200 },
    { u"The lens follows the stylus while it stays down", DT_WORDBREAK | DT_CENTER, 90 },
    { u"Unbreakable-longest-word here", DT_WORDBREAK, 40 },
    { u"\u00c5ngstr\u00f6m \u00d7 \u2014 \u00e9t\u00e9", DT_LEFT | DT_SINGLELINE, 200 },
  };
  Canvas canvas(Format::Dib32TopDown, 240, 120);
  for (LONG height : { -12, -17 }) {
    gdi_test::SelectedFont font(canvas.dc(), height, height == -17 ? FW_BOLD : FW_NORMAL);
    for (const CalcCase& c : cases) {
      SCOPED_TRACE(std::u16string(c.text).size());
      RECT box { 20, 30, 20 + c.width, 60 };
      int measured = DrawTextW(canvas.dc(), c.text, -1, &box, c.format | DT_CALCRECT);
      EXPECT_EQ(measured, box.bottom - box.top);
      EXPECT_GT(box.right, box.left);
      gdi_test::clear(canvas, WHITE);
      SetBkMode(canvas.dc(), TRANSPARENT);
      RECT draw_box = box;
      EXPECT_EQ(DrawTextW(canvas.dc(), c.text, -1, &draw_box, c.format | DT_NOCLIP), measured);
      RECT ink = gdi_test::ink_box(canvas, WHITE);
      ASSERT_FALSE(gdi_test::empty(ink));
      EXPECT_GE(ink.left, box.left);
      EXPECT_GE(ink.top, box.top);
      EXPECT_LE(ink.right, box.right);
      EXPECT_LE(ink.bottom, box.bottom);
    }
  }
}

struct LineCase {
  const char16_t* text;
  UINT format;
  int lines;
};

TEST(DrawText, LinesEndAtLineFeedsUnlessSingleLine)
{
  const LineCase cases[] = {
    { u"one", 0, 1 },
    { u"one\ntwo", 0, 2 },
    { u"one\r\ntwo", 0, 2 },
    { u"one\rtwo", 0, 2 },
    { u"one\n\ntwo", 0, 3 },
    { u"one\n", 0, 1 },
    { u"\none", 0, 2 },
    { u"one\ntwo", DT_SINGLELINE, 1 },
    { u"one two three", DT_WORDBREAK, 3 },
    { u"one two three", DT_WORDBREAK | DT_SINGLELINE, 1 },
    { u"one\ntwo three", DT_WORDBREAK, 3 },
  };
  Canvas canvas(Format::Dib32TopDown, 64, 64);
  int height = line_height(canvas.dc());
  SIZE word {};
  GetTextExtentPoint32W(canvas.dc(), u"three", 5, &word);
  for (const LineCase& c : cases) {
    RECT box { 0, 0, word.cx + 2, 0 };
    EXPECT_EQ(DrawTextW(canvas.dc(), c.text, -1, &box, c.format | DT_CALCRECT), c.lines * height)
        << std::u16string(c.text).size() << " units, format " << c.format;
  }
}

// A prefixed letter is drawn as the letter with a line under it; `&&` is
// one `&`; DT_NOPREFIX draws the text as it is.
TEST(DrawText, PrefixesUnderlineTheNextLetter)
{
  Canvas plain(Format::Dib32TopDown, 80, 20), prefixed(Format::Dib32TopDown, 80, 20);
  auto draw = [](const Canvas& canvas, const char16_t* text, UINT format) {
    gdi_test::clear(canvas, WHITE);
    RECT box { 2, 2, 78, 18 };
    DrawTextW(canvas.dc(), text, -1, &box, format);
  };
  draw(plain, u"A&B", DT_NOPREFIX);
  draw(prefixed, u"A&&B", 0);
  EXPECT_EQ(gdi_test::pixels_of(plain), gdi_test::pixels_of(prefixed)) << "&& is a literal &";

  draw(plain, u"Save", DT_NOPREFIX);
  draw(prefixed, u"&Save", 0);
  TEXTMETRICW m {};
  GetTextMetricsW(prefixed.dc(), &m);
  SIZE s {};
  GetTextExtentPoint32W(prefixed.dc(), u"S", 1, &s);
  int changed = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      if (plain.pixel(x, y) == prefixed.pixel(x, y))
        continue;
      ++changed;
      EXPECT_EQ(prefixed.pixel(x, y), BLACK) << x << ", " << y;
      EXPECT_GE(x, 2);
      EXPECT_LT(x, 2 + s.cx);
      EXPECT_GT(y, 2 + m.tmAscent - 1);
      EXPECT_LT(y, 2 + m.tmHeight);
    }
  EXPECT_GE(changed, s.cx - 2) << "a line under the S";

  // Only a line's last prefix underlines; the earlier ones just vanish.
  Canvas last(Format::Dib32TopDown, 80, 20);
  draw(last, u"&Sav&e", 0);
  draw(plain, u"Sav&e", 0);
  EXPECT_EQ(gdi_test::pixels_of(last), gdi_test::pixels_of(plain));

  // DT_NOPREFIX shows the &.
  draw(plain, u"&Save", DT_NOPREFIX);
  draw(prefixed, u"&Save", 0);
  EXPECT_NE(gdi_test::pixels_of(plain), gdi_test::pixels_of(prefixed));
  RECT measured { 0, 0, 100, 0 }, bare { 0, 0, 100, 0 };
  DrawTextW(plain.dc(), u"&Save", -1, &measured, DT_CALCRECT | DT_NOPREFIX);
  DrawTextW(plain.dc(), u"Save", -1, &bare, DT_CALCRECT);
  EXPECT_GT(measured.right, bare.right);
}

TEST(DrawText, WordBreaksKeepWordsWhole)
{
  Canvas canvas(Format::Dib32TopDown, 160, 120);
  HDC dc = canvas.dc();
  int height = line_height(dc);
  SIZE longest {};
  GetTextExtentPoint32W(dc, u"magnifier", 9, &longest);
  RECT box { 0, 0, 20, 0 };
  EXPECT_EQ(DrawTextW(dc, u"a magnifier", -1, &box, DT_WORDBREAK | DT_CALCRECT), 2 * height);
  EXPECT_EQ(box.right, longest.cx) << "the box widens to the longest word";

  // Lines break before the word that would pass the right edge: each line
  // drawn is a prefix of the words, never a part of one.
  SIZE ab {};
  GetTextExtentPoint32W(dc, u"ab cd", 5, &ab);
  RECT exact { 0, 0, ab.cx, 0 };
  EXPECT_EQ(DrawTextW(dc, u"ab cd ab", -1, &exact, DT_WORDBREAK | DT_CALCRECT), 2 * height);
  RECT narrower { 0, 0, ab.cx - 1, 0 };
  EXPECT_EQ(DrawTextW(dc, u"ab cd ab", -1, &narrower, DT_WORDBREAK | DT_CALCRECT), 3 * height);
}

// Single lines are placed by the alignment flags; the return value is the
// height, or with DT_VCENTER and DT_BOTTOM the offset of the text's bottom.
TEST(DrawText, AlignmentPlacesTheLine)
{
  Canvas canvas(Format::Dib32TopDown, 120, 60);
  HDC dc = canvas.dc();
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 0, 0));
  int height = line_height(dc);
  RECT text_box { 0, 0, 200, 0 };
  DrawTextW(dc, u"Zoom", -1, &text_box, DT_SINGLELINE | DT_CALCRECT);
  LONG width = text_box.right;
  struct Case {
    UINT format;
    LONG left, top;
    int result;
  } cases[] = {
    { DT_SINGLELINE, 10, 5, height },
    { DT_SINGLELINE | DT_CENTER, 10 + (100 - width) / 2, 5, height },
    { DT_SINGLELINE | DT_RIGHT, 110 - width, 5, height },
    { DT_SINGLELINE | DT_VCENTER, 10, 5 + (50 - height) / 2, (50 - height) / 2 + height },
    { DT_SINGLELINE | DT_BOTTOM, 10, 55 - height, 50 },
    { DT_VCENTER, 10, 5, height }, // vertical placement needs a single line
  };
  for (const Case& c : cases) {
    gdi_test::clear(canvas, WHITE);
    RECT box { 10, 5, 110, 55 };
    EXPECT_EQ(DrawTextW(dc, u"Zoom", -1, &box, c.format), c.result) << c.format;
    RECT ink = gdi_test::ink_box(canvas, WHITE); // the opaque cell
    EXPECT_EQ(ink.left, c.left) << c.format;
    EXPECT_EQ(ink.top, c.top) << c.format;
    EXPECT_EQ(ink.right - ink.left, width) << c.format;
    EXPECT_EQ(ink.bottom - ink.top, height) << c.format;
  }
}

TEST(DrawText, EmptyTextAndBadArguments)
{
  Canvas canvas(Format::Dib32TopDown, 40, 40);
  RECT box { 5, 5, 30, 30 };
  EXPECT_EQ(DrawTextW(canvas.dc(), u"", -1, &box, DT_CALCRECT), 0);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 5);
  EXPECT_EQ(DrawTextW(canvas.dc(), u"x", -1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextW(nullptr, u"x", -1, &box, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  RECT counted { 0, 0, 100, 0 }, whole { 0, 0, 100, 0 };
  DrawTextW(canvas.dc(), u"abcdef", 3, &counted, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(canvas.dc(), u"abc", -1, &whole, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(counted.right, whole.right);
}

// The background: OPAQUE fills the text's cell, TRANSPARENT leaves it;
// ETO_OPAQUE fills the whole rectangle and ETO_CLIPPED keeps the text in it.
TEST(ExtTextOut, BackgroundAndRectangle)
{
  Canvas canvas(Format::Dib32TopDown, 100, 40);
  HDC dc = canvas.dc();
  SetBkColor(dc, RGB(0, 255, 0));
  int height = line_height(dc);
  SIZE size {};
  GetTextExtentPoint32W(dc, u"Hold", 4, &size);

  gdi_test::clear(canvas, WHITE);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  ExtTextOutW(dc, 10, 10, 0, nullptr, u"Hold", 4, nullptr);
  EXPECT_EQ(canvas.pixel(10, 10), WHITE);

  SetBkMode(dc, OPAQUE);
  ExtTextOutW(dc, 10, 10, 0, nullptr, u"Hold", 4, nullptr);
  EXPECT_EQ(canvas.pixel(10, 10), RGB(0, 255, 0));
  RECT cell = gdi_test::ink_box(canvas, WHITE);
  EXPECT_EQ(cell.left, 10);
  EXPECT_EQ(cell.top, 10);
  EXPECT_EQ(cell.right, 10 + size.cx);
  EXPECT_EQ(cell.bottom, 10 + height);

  gdi_test::clear(canvas, WHITE);
  SetBkMode(dc, TRANSPARENT);
  RECT rect { 5, 5, 20, 30 };
  ExtTextOutW(dc, 10, 10, ETO_OPAQUE | ETO_CLIPPED, &rect, u"Hold", 4, nullptr);
  RECT ink = gdi_test::ink_box(canvas, WHITE);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 20);
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_EQ(canvas.pixel(5, 5), RGB(0, 255, 0));

  // Caller-given advances place each character.
  gdi_test::clear(canvas, WHITE);
  const INT spread[] = { 20, 20, 20, 20 };
  ExtTextOutW(dc, 0, 0, 0, nullptr, u"llll", 4, spread);
  RECT spaced = gdi_test::ink_box(canvas, WHITE);
  EXPECT_GT(spaced.right, 60);
}

// Text drawn through a clip region (a frame with a hole) equals the text
// drawn unclipped, masked by the region.
TEST(ExtTextOut, WritesOnlyInsideTheClip)
{
  Canvas whole(Format::Dib32TopDown, 120, 30), clipped(Format::Dib32TopDown, 120, 30);
  HRGN outer = CreateRectRgn(10, 0, 90, 30), hole = CreateRectRgn(30, 8, 60, 18);
  CombineRgn(outer, outer, hole, RGN_DIFF);
  for (const Canvas* canvas : { &whole, &clipped }) {
    gdi_test::clear(*canvas, WHITE);
    SetBkMode(canvas->dc(), TRANSPARENT);
  }
  SelectClipRgn(clipped.dc(), outer);
  gdi_test::SelectedFont big(whole.dc(), -20), big_clipped(clipped.dc(), -20);
  for (const Canvas* canvas : { &whole, &clipped })
    ExtTextOutW(canvas->dc(), 0, 2, 0, nullptr, u"Magnify it", 10, nullptr);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(clipped.pixel(x, y), PtInRegion(outer, x, y) ? whole.pixel(x, y) : WHITE) << x << ", " << y;
  SelectClipRgn(clipped.dc(), nullptr);
  DeleteObject(outer);
  DeleteObject(hole);
}

// Glyph edges blend with the background in every format exactly as the
// 32-bit blend, stored in the format, when both colours are exact in it.
TEST(ExtTextOut, BlendsInEveryFormat)
{
  const COLORREF background = RGB(0, 0, 255), colour = RGB(255, 255, 0);
  Canvas reference(Format::Dib32TopDown, 90, 24);
  auto draw = [&](const Canvas& canvas) {
    gdi_test::clear(canvas, background);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), colour);
    ExtTextOutW(canvas.dc(), 2, 2, 0, nullptr, u"Lens \u00d72", 6, nullptr);
  };
  draw(reference);
  int partial = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 90; ++x)
      partial += reference.pixel(x, y) != background && reference.pixel(x, y) != colour;
  EXPECT_GT(partial, 20) << "the edges are antialiased";
  for (Format format : gdi_test::all_formats) {
    Canvas canvas(format, 90, 24);
    draw(canvas);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 90; ++x)
        differing += canvas.pixel(x, y) != canvas.stored(reference.pixel(x, y));
    EXPECT_EQ(differing, 0) << gdi_test::name_of(format);
  }
}

// The internal interface measures as the API does.
TEST(TextInterface, MeasuresAsTheApi)
{
  Canvas canvas(Format::Dib32TopDown, 40, 40);
  gdi::text::Face* face = gdi::text::face_of(canvas.dc());
  ASSERT_NE(face, nullptr);
  SIZE size {};
  GetTextExtentPoint32W(canvas.dc(), u"Options", 7, &size);
  EXPECT_EQ(gdi::text::width_of(*face, u"Options"), size.cx);
  EXPECT_EQ(gdi::text::caret_x(*face, u"Options", 0), 0);
  EXPECT_EQ(gdi::text::caret_x(*face, u"Options", 7), size.cx);
  int after_o = gdi::text::caret_x(*face, u"Options", 1);
  EXPECT_EQ(gdi::text::caret_at(*face, u"Options", after_o + 1), 1u);
  EXPECT_EQ(gdi::text::caret_at(*face, u"Options", -5), 0u);
  EXPECT_EQ(gdi::text::caret_at(*face, u"Options", 1000), 7u);
  EXPECT_EQ(gdi::text::caret_at(*face, u"a\U0001F600", 1000), 3u) << "after the pair, never inside it";
}

}

namespace {

// Text far off the surface or in rectangles near the ends of the 32-bit
// range measures and draws without overflowing (the sanitizer build checks).
TEST(TextExtremes, FarCoordinatesAreHarmless)
{
  constexpr int MIN = INT32_MIN, MAX = INT32_MAX;
  Canvas canvas(Format::Dib32TopDown, 32, 32);
  gdi_test::clear(canvas, WHITE);
  const POINT points[] = { { MIN, MIN }, { MAX, MAX }, { MAX - 3, 0 }, { -200, 4 }, { 0, MIN + 5 } };
  for (POINT p : points)
    EXPECT_TRUE(ExtTextOutW(canvas.dc(), p.x, p.y, ETO_OPAQUE | ETO_CLIPPED, nullptr, u"Wide", 4, nullptr));
  const RECT rects[] = { { MIN, MIN, MAX, MAX }, { MAX - 1, 0, MAX, 10 }, { MIN, 0, MIN + 1, MAX }, { 40, 40, 10, 10 } };
  for (RECT r : rects) {
    RECT measured = r;
    DrawTextW(canvas.dc(), u"far\naway words", -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(measured.right, measured.left);
    RECT drawn = r;
    DrawTextW(canvas.dc(), u"far away", -1, &drawn, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    drawn = r;
    DrawTextW(canvas.dc(), u"far away", -1, &drawn, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

}
