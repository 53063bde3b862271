// Fonts: sizes and metrics, the stock system font, font objects in the
// handle tables, finding the font files, and a steady text loop.
#include "platform/gdi/text/font_files.h"
#include "tests/support/allocation_counter.h"
#include "text_support.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Format;
using gdi_test::SelectedFont;

TEXTMETRICW metrics_of(HDC dc)
{
  // Zeroed first, so that a failed call yields zeros rather than leftover values; EXPECT records
  // the failure and carries on.
  TEXTMETRICW m {};
  EXPECT_TRUE(GetTextMetricsW(dc, &m));
  return m;
}

// The length is passed explicitly, so the text needs no terminator and may be empty.
LONG width_of(HDC dc, std::u16string_view text)
{
  SIZE size {};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size));
  return size.cx;
}

// A negative height is the character height, a positive one the whole
// cell; the metrics add up as the platform's do.
TEST(Font, HeightsAndMetrics)
{
  Canvas canvas(Format::Dib32TopDown, 20, 20);
  HDC dc = canvas.dc();
  for (LONG height : { -8, -12, -20, -40 }) {
    SelectedFont font(dc, height);
    TEXTMETRICW m = metrics_of(dc);
    // Internal leading is the part of the cell above the character height, so for -12 the
    // difference must be exactly 12.
    EXPECT_EQ(m.tmHeight - m.tmInternalLeading, -height);
    EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
    EXPECT_GT(m.tmAscent, 2 * m.tmDescent);
    EXPECT_GT(m.tmAveCharWidth, 0);
    EXPECT_GE(m.tmMaxCharWidth, m.tmAveCharWidth);
    SIZE size {};
    GetTextExtentPoint32W(dc, u"x", 1, &size);
    EXPECT_EQ(size.cy, m.tmHeight);
  }
  for (LONG cell : { 10, 16, 26 }) {
    SelectedFont font(dc, cell);
    EXPECT_LE(metrics_of(dc).tmHeight, cell);
    // Asks for a character height one pixel larger than the one chosen for the cell. Both metrics
    // are read while the first font is still selected. If this font's cell fitted too, the first
    // choice would not have been the largest.
    SelectedFont one_more(dc, -(metrics_of(dc).tmHeight - metrics_of(dc).tmInternalLeading + 1));
    EXPECT_GT(metrics_of(dc).tmHeight, cell) << "the largest font whose cell fits";
  }
  SelectedFont bold(dc, -12, FW_BOLD);
  EXPECT_EQ(metrics_of(dc).tmWeight, FW_BOLD);
  LONG bold_width = width_of(dc, u"Vitrelo");
  SelectedFont regular(dc, -12, FW_NORMAL);
  EXPECT_GT(bold_width, width_of(dc, u"Vitrelo"));
  // Splitting a word must not change its width, so neither kerning nor rounding may come in
  // between the two o's.
  EXPECT_EQ(width_of(dc, u"Zoom"), width_of(dc, u"Zo") + width_of(dc, u"om"));
  EXPECT_EQ(width_of(dc, u""), 0);
}

// Every context starts with the stock system font: 12 pixels a character.
TEST(Font, SystemFontIsEveryContextsDefault)
{
  Canvas canvas(Format::Screen565, 20, 20);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ system = GetStockObject(SYSTEM_FONT);
  ASSERT_NE(system, nullptr);
  // No font has been selected in either context yet, so both report what they started with.
  for (HDC dc : { canvas.dc(), memory }) {
    TEXTMETRICW m = metrics_of(dc);
    EXPECT_EQ(m.tmHeight - m.tmInternalLeading, 12);
    EXPECT_EQ(m.tmWeight, FW_NORMAL);
  }
  SelectedFont tahoma(memory, -12);
  // Swaps the system font in and the other font back out, checking each time that the displaced
  // handle is returned.
  EXPECT_EQ(SelectObject(memory, system), tahoma.font()) << "what was selected comes back";
  EXPECT_EQ(SelectObject(memory, tahoma.font()), system);
  DeleteDC(memory);
}

// Fonts live in the handle tables: selected ones are not deleted, stock
// ones stay, stale handles are refused; GetObjectW gives the description.
TEST(Font, ObjectsInTheHandleTables)
{
  Canvas canvas(Format::Dib32TopDown, 20, 20);
  HDC dc = canvas.dc();
  // Taken before the font is created and compared after the deletions, to show that the created
  // font is gone and the stock font was not removed.
  size_t live = gdi::tables().fonts.live_count();
  LOGFONTW description {};
  description.lfHeight = -15;
  description.lfWeight = FW_BOLD;
  // Seven units: the six letters and the terminator.
  std::copy_n(u"System", 7, description.lfFaceName);
  HFONT font = CreateFontIndirectW(&description);
  ASSERT_NE(font, nullptr);
  LOGFONTW back {};
  // The result is the number of bytes written, here the whole structure.
  EXPECT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
  EXPECT_EQ(back.lfHeight, -15);
  EXPECT_EQ(std::u16string(back.lfFaceName), u"System");

  HGDIOBJ previous = SelectObject(dc, font);
  EXPECT_FALSE(DeleteObject(font)) << "still selected";
  SelectObject(dc, previous);
  EXPECT_TRUE(DeleteObject(font));
  // The variable still holds the old handle value after the deletion. Selecting it must fail and
  // leave the previous font in place, which the metrics below rely on.
  EXPECT_EQ(SelectObject(dc, font), nullptr) << "stale";
  EXPECT_FALSE(DeleteObject(font));
  // Deleting a stock object reports success but removes nothing.
  EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));
  EXPECT_EQ(metrics_of(dc).tmHeight - metrics_of(dc).tmInternalLeading, 12) << "the stock font stays";
  EXPECT_EQ(gdi::tables().fonts.live_count(), live);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);

  // The setters return the previous value, so these lines also check the defaults: black text on a
  // white background.
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(255, 255, 255));
  // An unknown mode returns 0 and leaves the mode at OPAQUE.
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
  EXPECT_FALSE(GetTextMetricsW(dc, nullptr));
}

TEST(FontFiles, FoundAtDebiansPathOrThroughFontconfig)
{
  // Each lookup gets one route only: first a directory with the flag off, then no directory with
  // the flag on. Neither can hide a failure of the other. The fonts must be installed on the
  // machine that runs the test.
  gdi::text::FontLookup debian = gdi::text::find_font_files({ { "/usr/share/fonts/truetype/dejavu" }, false });
  ASSERT_TRUE(debian) << debian.error;
  EXPECT_EQ(debian.files.regular.filename(), "DejaVuSans.ttf");
  EXPECT_EQ(debian.files.bold.filename(), "DejaVuSans-Bold.ttf");
  gdi::text::FontLookup asked = gdi::text::find_font_files({ {}, true });
  ASSERT_TRUE(asked) << asked.error;
  EXPECT_EQ(asked.files.regular.filename(), "DejaVuSans.ttf");
}

// Without the files the message names them, where they were looked for and
// how to install them.
TEST(FontFiles, MissingFilesSayWhatToInstall)
{
  // With a missing directory and the flag off no route is left, so the lookup must fail and fill
  // in its error text.
  gdi::text::FontLookup missing = gdi::text::find_font_files({ { "/nonexistent/fonts" }, false });
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("DejaVuSans.ttf and DejaVuSans-Bold.ttf"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find("/nonexistent/fonts"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find("apt-get install fonts-dejavu-core"), std::string::npos) << missing.error;
}

// A steady loop of text calls allocates nothing once its glyphs are cached.
TEST(Font, SteadyTextLoopAllocatesNothing)
{
  Canvas canvas(Format::Screen565, 240, 320);
  HDC dc = canvas.dc();
  uint64_t counted = 0;
  // Round 0 fills the caches and is not counted; rounds 1 and 2 must add nothing.
  for (int round = 0; round < 3; ++round) {
    uint64_t before = testenv::heapAllocations();
    // Created after the first reading, so making and selecting the font must not allocate either.
    // It is destroyed at the end of the round, after the second reading, so its release is not
    // measured.
    SelectedFont bold(dc, -12, FW_BOLD);
    RECT box { 0, 0, 240, 26 };
    DrawTextW(dc, u"&Start  12:34", -1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    RECT wrapped { 0, 40, 120, 200 };
    // DT_CALCRECT only measures and adjusts wrapped; the next call draws into the adjusted
    // rectangle.
    DrawTextW(dc, u"Tap the screen to\nmagnify it, or hold", -1, &wrapped, DT_WORDBREAK | DT_CALCRECT);
    DrawTextW(dc, u"Tap the screen to\nmagnify it, or hold", -1, &wrapped, DT_WORDBREAK);
    ExtTextOutW(dc, 4, 220, ETO_OPAQUE, &box, u"Vitrelo \u00d72", 9, nullptr);
    SIZE size {};
    GetTextExtentPoint32W(dc, u"Options", 7, &size);
    if (round > 0)
      counted += testenv::heapAllocations() - before;
  }
  EXPECT_EQ(counted, 0u);
}

}
