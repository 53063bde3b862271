/*
 * Draws the shell's Today page and computes the test pattern. The page is painted from top to
 * bottom: the title and item helpers get the y where their block starts and return the y below it,
 * which paint_today_page carries on to the next block. The bottom band is placed from the screen's
 * height instead. The test pattern involves no device context and is returned as plain pixels.
 */
#include "platform/shell/pictures.h"

#include "platform/shell/layout.h"
#include "platform/shell/painter.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace shell {
namespace {

constexpr uint32_t PAGE_COLOR = 0xFFFFFF;
constexpr uint32_t TITLE_BAND_COLOR = 0x1F4E8C;
constexpr uint32_t TITLE_TEXT_COLOR = 0xFFFFFF;
constexpr uint32_t TEXT_COLOR = 0x202020;
constexpr uint32_t DETAIL_COLOR = 0x505860;
constexpr uint32_t RULE_COLOR = 0xC8C8C8;
constexpr uint32_t BOTTOM_BAND_COLOR = 0xD8D8D8;
constexpr uint32_t BOTTOM_EDGE_COLOR = 0x909090;

constexpr int MARGIN = 8;
constexpr int TITLE_BAND_HEIGHT = 38;
constexpr int ITEM_HEIGHT = 28;
constexpr int DETAIL_HEIGHT = 14;
constexpr int ICON_SIZE = 14;
constexpr int BOTTOM_BAND_HEIGHT = 26;

// Fixed text: the page does not read the device's clock.
constexpr std::u16string_view DATE_LINE = u"Wednesday, 5 June";
constexpr std::u16string_view OWNER_LINE = u"Owner: Device User";

// An item is a line with a coloured icon; its details follow in smaller rows.
struct TodayItem {
  uint32_t icon_color;
  std::u16string_view text;
  // The list does not own its strings. Its backing array lives as long as the ITEMS element
  // initialised from braces; a list assigned later from a temporary would dangle.
  std::initializer_list<std::u16string_view> details;
};

const TodayItem ITEMS[] = {
  { 0xD04030, u"Calendar: 3 events today", { u"10:00  Project review", u"12:30  Lunch", u"16:00  Call the garage" } },
  { 0x30A050, u"Tasks: 2 active", { u"Buy stamps", u"Renew library books" } },
  { 0x3060D0, u"Inbox: 1 unread message", {} },
  { 0xE0A020, u"Notes: 4 notes", {} },
};

int draw_title_band(Painter& page, int width, int top)
{
  page.fill_rect(0, top, width, TITLE_BAND_HEIGHT, TITLE_BAND_COLOR);
  page.draw_text({ MARGIN, top + 1, width - MARGIN, top + 22 }, u"Today", TITLE_TEXT_COLOR, Type::Title, DT_VCENTER);
  page.draw_text({ MARGIN, top + 22, width - MARGIN, top + TITLE_BAND_HEIGHT - 1 }, DATE_LINE, TITLE_TEXT_COLOR, Type::Small,
      DT_VCENTER);
  return top + TITLE_BAND_HEIGHT;
}

int draw_item(Painter& page, int width, int top, const TodayItem& item)
{
  // 8 + 14 + 8 = 30, so the heading and the details line up to the right of the icon.
  int text_left = MARGIN + ICON_SIZE + 8;
  page.fill_rect(MARGIN, top + (ITEM_HEIGHT - ICON_SIZE) / 2, ICON_SIZE, ICON_SIZE, item.icon_color);
  page.draw_text({ text_left, top, width - MARGIN, top + ITEM_HEIGHT }, item.text, TEXT_COLOR, Type::Regular, DT_VCENTER);
  int bottom = top + ITEM_HEIGHT;
  for (std::u16string_view detail : item.details) {
    // Details start 4 pixels up, closer to the heading. The Calendar item with three of them is 28
    // + 3 * 14 + 7 = 77 high, with its detail rows at 24, 38 and 52 and its rule at 76.
    page.draw_text({ text_left, bottom - 4, width - MARGIN, bottom - 4 + DETAIL_HEIGHT }, detail, DETAIL_COLOR, Type::Small, DT_VCENTER);
    bottom += DETAIL_HEIGHT;
  }
  if (item.details.size())
    bottom += DETAIL_HEIGHT / 2;
  page.fill_rect(0, bottom - 1, width, 1, RULE_COLOR);
  return bottom;
}

}

void paint_today_page(HDC dc, int width, int height)
{
  Painter page(dc);
  page.fill_rect(0, 0, width, height, PAGE_COLOR);
  int y = draw_title_band(page, width, TASK_BAR_HEIGHT);
  page.draw_text({ MARGIN, y, width - MARGIN, y + ITEM_HEIGHT }, OWNER_LINE, TEXT_COLOR, Type::Regular, DT_VCENTER);
  y += ITEM_HEIGHT;
  page.fill_rect(0, y - 1, width, 1, RULE_COLOR);
  for (const TodayItem& item : ITEMS)
    y = draw_item(page, width, y, item);
  // Drawn last, so on a low screen it covers items that reach into it.
  page.fill_rect(0, height - BOTTOM_BAND_HEIGHT, width, BOTTOM_BAND_HEIGHT, BOTTOM_BAND_COLOR);
  page.fill_rect(0, height - BOTTOM_BAND_HEIGHT, width, 1, BOTTOM_EDGE_COLOR);
}

PixelPicture test_pattern(int width, int height)
{
  PixelPicture pattern { std::max(width, 0), std::max(height, 0), {} };
  pattern.pixels.reserve(size_t(pattern.width) * size_t(pattern.height));
  for (int y = 0; y < pattern.height; ++y) {
    for (int x = 0; x < pattern.width; ++x) {
      // Runs from 0 to 255 across the width: at width 240, x 120 gives 120 * 255 / 239 = 128 and x
      // 239 gives 255. A width of 1 would divide by zero.
      uint32_t red = width > 1 ? uint32_t(x * 255 / (width - 1)) : 0;
      uint32_t green = height > 1 ? uint32_t(y * 255 / (height - 1)) : 0;
      // Squares of 16 pixels alternate: (20, 5) gives 1 + 0, odd, so 0xC0; (20, 20) gives 1 + 1,
      // even, so 0x40.
      uint32_t blue = ((x / 16 + y / 16) % 2) ? 0xC0 : 0x40;
      pattern.pixels.push_back((red << 16) | (green << 8) | blue);
    }
  }
  return pattern;
}

}
