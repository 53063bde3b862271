// SysTabControl32: a row of tabs, one selected. The tabs hang from the top
// edge of the control with TCS_BOTTOM (the pages stand above them), else
// they stand on its bottom edge; a change of style redraws them. A tap on a
// tab, or Left and Right, asks the parent with TCN_SELCHANGING (a nonzero
// answer keeps the tab) and tells it TCN_SELCHANGE.
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/shapes.h"
#include "platform/user/message_decode.h"
#include "platform/win32/commctrl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace controls {
namespace {

constexpr int TAB_PADDING = 8;
constexpr int FIRST_TAB_LEFT = 2;
constexpr int SELECTED_RISE = 2; // the selected tab reaches further than the others
constexpr COLORREF TAB_FACE = RGB(224, 224, 224);

struct Tab {
  std::u16string text;
  LPARAM data { 0 };
};

// `selected` is -1 only while there are no tabs: the first insertion selects tab 0, and later
// changes accept existing indexes only.
struct TabControl : user::WindowRecord {
  HFONT font { nullptr };
  std::vector<Tab> tabs;
  int selected { -1 };
  bool focused { false };
};

bool at_bottom(HWND window) { return GetWindowLongW(window, GWL_STYLE) & TCS_BOTTOM; }

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Works out the tabs' client rectangles afresh from the texts, font, style and client size.
// Painting, hit testing and TCM_GETITEMRECT all call it, so they agree without a cached layout to
// keep up to date.
std::vector<RECT> tab_rects(HWND window, const TabControl& control)
{
  RECT client {};
  GetClientRect(window, &client);
  MeasuringContext measuring(window, control.font);
  HDC dc = measuring.dc();
  std::vector<RECT> rects;
  int left = FIRST_TAB_LEFT;
  bool bottom = at_bottom(window);
  for (size_t i = 0; i < control.tabs.size(); ++i) {
    int width = text_size(dc, control.tabs[i].text.c_str()).cx + 2 * TAB_PADDING;
    // The selected tab takes the full height; the others stop two pixels short on the side away
    // from the pages.
    int rise = int(i) == control.selected ? 0 : SELECTED_RISE;
    RECT rect = bottom ? RECT { left, client.top, left + width, client.bottom - rise }
                       : RECT { left, client.top + rise, left + width, client.bottom };
    rects.push_back(rect);
    // Neighbours share one border column. A text 30 wide makes a tab of 46, so the first covers 2
    // to 48 and the next starts at 47.
    left += width - 1;
  }
  return rects;
}

void paint(HWND window, const TabControl& control)
{
  ControlPaint painting(window, control.font);
  HDC dc = painting.dc();
  RECT client = painting.client();
  fill(dc, client, COLORS.window);
  bool bottom = at_bottom(window);
  std::vector<RECT> rects = tab_rects(window, control);
  // The edge the pages meet, broken where the selected tab joins them.
  RECT edge = bottom ? RECT { client.left, client.top, client.right, client.top + 1 }
                     : RECT { client.left, client.bottom - 1, client.right, client.bottom };
  // Drawn before the tabs, so that the selected one can paint over its stretch of the line below.
  // The other tabs' faces stay a pixel clear of it.
  fill(dc, edge, COLORS.frame);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT rect = rects[i];
    bool selected = int(i) == control.selected;
    RECT inside { rect.left + 1, rect.top + (bottom ? 1 : 1), rect.right - 1, rect.bottom - 1 };
    fill(dc, inside, selected ? COLORS.window : TAB_FACE);
    fill(dc, { rect.left, rect.top, rect.left + 1, rect.bottom }, COLORS.frame);
    fill(dc, { rect.right - 1, rect.top, rect.right, rect.bottom }, COLORS.frame);
    RECT far = bottom ? RECT { rect.left, rect.bottom - 1, rect.right, rect.bottom } : RECT { rect.left, rect.top, rect.right, rect.top + 1 };
    fill(dc, far, COLORS.frame);
    // Opens the edge line between the selected tab's two side borders, which joins the tab to its
    // page.
    if (selected)
      fill(dc, bottom ? RECT { rect.left + 1, rect.top, rect.right - 1, rect.top + 1 } : RECT { rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom }, COLORS.window);
    SetTextColor(dc, IsWindowEnabled(window) ? COLORS.text : COLORS.disabled_text);
    RECT text = rect;
    DrawTextW(dc, control.tabs[i].text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (selected && control.focused)
      frame(dc, { rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2 }, COLORS.focus, 1);
  }
}

LRESULT notify(HWND window, UINT code)
{
  // The header can live on the stack because SendMessageW returns only once the parent has
  // answered.
  NMHDR header { window, UINT_PTR(GetDlgCtrlID(window)), code };
  return SendMessageW(GetParent(window), WM_NOTIFY, WPARAM(header.idFrom), LPARAM(&header));
}

// The user's change: the parent may refuse it.
void change_to(HWND window, TabControl& control, int index)
{
  // Left on the first tab and Right on the last give an index out of range, so the selection does
  // not wrap around. Choosing the selected tab again sends nothing.
  if (index < 0 || size_t(index) >= control.tabs.size() || index == control.selected)
    return;
  if (notify(window, TCN_SELCHANGING))
    return;
  // The parent may have destroyed this window while answering. The record is looked up again
  // because `control` would then refer to freed memory.
  if (!user::record_of<TabControl>(window))
    return;
  // Set before TCN_SELCHANGE goes out, so a parent that asks for TCM_GETCURSEL in its handler gets
  // the new tab. `control` is not touched after that message.
  control.selected = index;
  repaint(window);
  notify(window, TCN_SELCHANGE);
}

void on_stylus_down(HWND window, TabControl& control, POINT at)
{
  std::vector<RECT> rects = tab_rects(window, control);
  // Scanned from the left, so the column two tabs share goes to the left one: with tabs at 2 to 48
  // and from 47, x 47 picks the first. A tap beside the tabs does nothing.
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& rect = rects[i];
    if (at.x >= rect.left && at.x < rect.right && at.y >= rect.top && at.y < rect.bottom) {
      change_to(window, control, int(i));
      return;
    }
  }
}

LRESULT insert_item(HWND window, TabControl& control, int index, const TCITEMW* item)
{
  if (!item)
    return -1;
  // A negative index, or one past the end, appends the tab.
  size_t at = std::min<size_t>(index < 0 ? control.tabs.size() : size_t(index), control.tabs.size());
  Tab tab;
  if ((item->mask & TCIF_TEXT) && item->pszText)
    tab.text = item->pszText;
  tab.data = item->lParam;
  control.tabs.insert(control.tabs.begin() + std::ptrdiff_t(at), tab);
  // The first tab becomes selected without a notification. Later ones keep the same tab selected
  // by moving its index: with tab 1 selected, inserting at 0 or 1 makes it 2, and inserting at 2
  // leaves it at 1.
  if (control.selected < 0)
    control.selected = 0;
  else if (int(at) <= control.selected)
    ++control.selected;
  repaint(window);
  return LRESULT(at);
}

LRESULT get_item(TabControl& control, size_t index, TCITEMW* item)
{
  if (!item || index >= control.tabs.size())
    return FALSE;
  const Tab& tab = control.tabs[index];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    // The terminator needs a place too, so a buffer of 10 receives at most 9 characters.
    size_t count = std::min(tab.text.size(), size_t(item->cchTextMax - 1));
    std::copy_n(tab.text.begin(), count, item->pszText);
    item->pszText[count] = 0;
  }
  item->lParam = tab.data;
  return TRUE;
}

LRESULT handle(HWND window, TabControl& control, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT:
    paint(window, control);
    return 0;
  // paint fills the whole client area, so erasing first would only add flicker.
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
    on_stylus_down(window, control, user::point_of(lParam));
    return 0;
  case WM_KEYDOWN:
    // With no tabs `selected` is -1, and change_to turns down either neighbour.
    if (wParam == VK_LEFT || wParam == VK_RIGHT)
      change_to(window, control, control.selected + (wParam == VK_LEFT ? -1 : 1));
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    control.focused = message == WM_SETFOCUS;
    repaint(window);
    return 0;
  case WM_GETDLGCODE:
    // Without this a dialog would use the arrow keys to move the focus between controls.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case TCM_INSERTITEMW:
    return insert_item(window, control, int(wParam), reinterpret_cast<const TCITEMW*>(lParam));
  case TCM_GETITEMW:
    return get_item(control, size_t(wParam), reinterpret_cast<TCITEMW*>(lParam));
  case TCM_GETITEMCOUNT:
    return LRESULT(control.tabs.size());
  case TCM_DELETEALLITEMS:
    control.tabs.clear();
    control.selected = -1;
    repaint(window);
    return TRUE;
  case TCM_GETCURSEL:
    return control.selected;
  // The program's own change: unlike change_to it neither asks nor tells the parent. wParam is
  // unsigned, so a negative index becomes huge and is refused with -1.
  case TCM_SETCURSEL: {
    int previous = control.selected;
    if (wParam >= control.tabs.size())
      return -1;
    control.selected = int(wParam);
    repaint(window);
    return previous;
  }
  case TCM_GETITEMRECT: {
    std::vector<RECT> rects = tab_rects(window, control);
    if (wParam >= rects.size() || !lParam)
      return FALSE;
    *reinterpret_cast<RECT*>(lParam) = rects[wParam];
    return TRUE;
  }
  case WM_SETFONT:
    control.font = reinterpret_cast<HFONT>(wParam);
    if (lParam)
      repaint(window);
    return 0;
  case WM_GETFONT:
    return LRESULT(control.font);
  case WM_ENABLE:
  case WM_STYLECHANGED:
    // Side, height and text colour are read again at each paint, so a repaint is all that a change
    // of style or enabling needs.
    repaint(window);
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

ControlClass tab_control_class() { return { record_procedure<TabControl, handle>, user::make_record<TabControl> }; }

}
