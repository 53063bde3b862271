/*
 * Gives an overfull dialog a vertical scroll bar by moving the child controls themselves, not by
 * shifting the dialog's drawing. The scroll state lives in the record of the bar window, so a
 * dialog without a bar counts as unscrolled. fit_dialog_scrolling measures the controls and makes,
 * updates or destroys the bar; stylus input on the bar and focus changes in the dialog then end in
 * scroll_to, which keeps the stored offset and the controls' positions in step.
 */
#include "platform/shell/dialog_scroll.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/message_decode.h"
#include "platform/user/window_record.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace shell {
namespace {

constexpr const WCHAR* BAR_CLASS = u"DialogScrollBar";
constexpr int BAR_WIDTH = 9;
constexpr int MIN_THUMB = 12;
constexpr int MARGIN = 4; // below the lowest control, and around a control brought into view

struct Drag {
  bool active { false };
  // Both are taken when the stylus goes down: the bar's client row, and the scroll offset at that
  // moment.
  int start_y { 0 };
  int start_offset { 0 };
};

// The bar's record: gone with the bar.
struct Scrolling : user::WindowRecord {
  HWND dialog { nullptr };
  int offset { 0 };  // pixels the controls are moved up
  int content { 0 }; // the controls' height, from the top of the dialog unscrolled
  int view { 0 };    // the dialog's client height
  Drag drag;
};

Scrolling* scrolling_of(HWND bar) { return user::record_of<Scrolling>(bar); }

HWND bar_of(HWND dialog) { return GetDlgItem(dialog, DIALOG_SCROLL_BAR_ID); }

// The dialog's own controls, the scroll bar left out.
std::vector<HWND> controls_of(HWND dialog)
{
  std::vector<HWND> found;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgCtrlID(child) != DIALOG_SCROLL_BAR_ID)
      found.push_back(child);
  return found;
}

// A child's rectangle in its parent's client coordinates.
RECT placed_rect(HWND child)
{
  RECT rect {};
  GetWindowRect(child, &rect);
  POINT origin {};
  ClientToScreen(GetParent(child), &origin);
  return { rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y };
}

// The bottom of the lowest shown control, as it lies unscrolled.
int lowest_bottom(HWND dialog, int offset)
{
  // Adding the offset undoes the scrolling: a control now ending at row 180 with the dialog
  // scrolled by 40 counts as 220. Hidden controls don't count, and a dialog with none shown gives
  // 0.
  int bottom = 0;
  for (HWND control : controls_of(dialog))
    if (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)
      bottom = std::max<int>(bottom, placed_rect(control).bottom + offset);
  return bottom;
}

int max_offset(const Scrolling& scrolling) { return std::max(0, scrolling.content - scrolling.view); }

void scroll_to(HWND bar, Scrolling& scrolling, int offset)
{
  // Callers may pass any offset, as the range is enforced here. With content 304 and view 200 the
  // result lies in 0 to 104.
  offset = std::clamp(offset, 0, max_offset(scrolling));
  int delta = offset - scrolling.offset;
  if (delta == 0)
    return;
  // Controls are moved by the difference from where they stand now, so the stored offset must
  // change together with them; otherwise lowest_bottom would measure wrongly.
  scrolling.offset = offset;
  for (HWND control : controls_of(scrolling.dialog)) {
    RECT rect = placed_rect(control);
    MoveWindow(control, rect.left, rect.top - delta, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
  InvalidateRect(scrolling.dialog, nullptr, TRUE);
  InvalidateRect(bar, nullptr, FALSE);
}

struct Thumb {
  int top;
  int length;
};

// The thumb's share of the track is the view's share of the content. With track 200, view 200 and
// content 400 it is 100 long, and at offset 100 of 200 its top is (200 - 100) * 100 / 200 = 50.
Thumb thumb_of(const Scrolling& scrolling, int track)
{
  int length = std::clamp(scrolling.content > 0 ? track * scrolling.view / scrolling.content : track, MIN_THUMB, track);
  int range = max_offset(scrolling);
  int top = range > 0 ? (track - length) * scrolling.offset / range : 0;
  return { top, length };
}

void paint_bar(HWND bar, const Scrolling& scrolling)
{
  PAINTSTRUCT paint {};
  HDC dc = BeginPaint(bar, &paint);
  RECT client {};
  GetClientRect(bar, &client);
  controls::fill(dc, client, controls::COLORS.bar_face);
  controls::fill(dc, { 0, 0, 1, client.bottom }, controls::COLORS.bar_edge);
  Thumb thumb = thumb_of(scrolling, client.bottom);
  RECT knob { 1, thumb.top, client.right, thumb.top + thumb.length };
  controls::fill(dc, knob, controls::COLORS.bar_edge);
  controls::frame(dc, knob, controls::COLORS.frame, 1);
  EndPaint(bar, &paint);
}

// A tap above or below the thumb moves a page less a margin; the thumb
// itself is dragged.
void on_bar_stylus(HWND bar, Scrolling& scrolling, user::Stylus stylus, POINT position)
{
  int y = position.y;
  RECT client {};
  GetClientRect(bar, &client);
  Thumb thumb = thumb_of(scrolling, client.bottom);
  // Pages overlap a little: a view of 200 moves by 184. At least one pixel, so that a tap in a
  // very low dialog still scrolls.
  int page = std::max(1, scrolling.view - 4 * MARGIN);
  switch (stylus) {
  case user::Stylus::Down:
    if (y < thumb.top)
      scroll_to(bar, scrolling, scrolling.offset - page);
    else if (y >= thumb.top + thumb.length)
      scroll_to(bar, scrolling, scrolling.offset + page);
    else {
      scrolling.drag = { true, y, scrolling.offset };
      SetCapture(bar);
    }
    return;
  case user::Stylus::Move:
    // A thumb that fills the track has nowhere to go, and the division below would be by zero.
    if (scrolling.drag.active && client.bottom > thumb.length) {
      // Measured from the start of the drag, so rounding doesn't add up over many moves. With a
      // bar of 200, a thumb of 100 and a range of 200, ten pixels of stylus scroll twenty.
      int moved = (y - scrolling.drag.start_y) * max_offset(scrolling) / (client.bottom - thumb.length);
      scroll_to(bar, scrolling, scrolling.drag.start_offset + moved);
    }
    return;
  case user::Stylus::Up:
    if (scrolling.drag.active) {
      scrolling.drag.active = false;
      ReleaseCapture();
    }
    return;
  }
}

LRESULT handle_bar(HWND bar, Scrolling& scrolling, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT:
    paint_bar(bar, scrolling);
    return 0;
  // paint_bar fills the whole client area, so erasing first would only flicker.
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    on_bar_stylus(bar, scrolling, *user::stylus_of(message), user::point_of(lParam));
    return 0;
  default:
    return DefWindowProcW(bar, message, wParam, lParam);
  }
}

// --- The focus brought into view -------------------------------------------

// Told by the dialog manager before a control of the dialog takes the focus.
void bring_into_view(HWND control)
{
  HWND dialog = GetParent(control);
  HWND bar = bar_of(dialog);
  Scrolling* scrolling = bar ? scrolling_of(bar) : nullptr;
  if (!scrolling)
    return;
  RECT rect = placed_rect(control);
  // In a view of 200, a control ending at row 230 scrolls 34 further and then ends at 196. The
  // margin included in the content height makes this reachable for the lowest control too.
  if (rect.bottom + MARGIN > scrolling->view)
    scroll_to(bar, *scrolling, scrolling->offset + int(rect.bottom) + MARGIN - scrolling->view);
  if (rect.top - MARGIN < 0)
    scroll_to(bar, *scrolling, scrolling->offset + int(rect.top) - MARGIN);
}

HWND make_bar(HWND dialog)
{
  controls::register_class(BAR_CLASS, controls::record_procedure<Scrolling, handle_bar>);
  // The last control made, in a group of its own: the arrow keys of the
  // dialog's last group never reach it.
  auto scrolling = std::make_unique<Scrolling>();
  scrolling->dialog = dialog;
  // The size is a placeholder; fit_dialog_scrolling places the bar once it exists.
  HWND bar = user::create_window_with_record(std::move(scrolling), 0, BAR_CLASS, u"",
      WS_CHILD | WS_VISIBLE | WS_GROUP, 0, 0, 1, 1, dialog, reinterpret_cast<HMENU>(intptr_t(DIALOG_SCROLL_BAR_ID)),
      nullptr, nullptr);
  if (!bar)
    return nullptr;
  // On top of its siblings, because controls may reach under the strip at the right edge.
  SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (user::Dialog* form = user::find_dialog(dialog))
    form->on_control_focus = bring_into_view;
  return bar;
}

}

void fit_dialog_scrolling(HWND dialog)
{
  RECT client {};
  GetClientRect(dialog, &client);
  HWND bar = bar_of(dialog);
  Scrolling* scrolling = bar ? scrolling_of(bar) : nullptr;
  int offset = scrolling ? scrolling->offset : 0;
  int bottom = lowest_bottom(dialog, offset);
  // The margin is not counted here: in a dialog 200 high, controls ending at 200 need no bar,
  // while 201 brings one with content 205.
  if (bottom <= client.bottom || client.bottom <= 0) {
    if (scrolling) {
      // The controls go back to their unscrolled places first, since the offset is lost with the
      // bar's record.
      scroll_to(bar, *scrolling, 0);
      DestroyWindow(bar);
    }
    return;
  }
  if (!scrolling) {
    bar = make_bar(dialog);
    scrolling = bar ? scrolling_of(bar) : nullptr;
    if (!scrolling)
      return;
  }
  // Both must be set before scroll_to below, which takes its range from them.
  scrolling->content = bottom + MARGIN;
  scrolling->view = client.bottom;
  MoveWindow(bar, client.right - BAR_WIDTH, 0, BAR_WIDTH, client.bottom, TRUE);
  // If the view grows from 200 to 250 with content 304, an offset of 104 drops to 54 and the
  // controls move down by 50.
  scroll_to(bar, *scrolling, scrolling->offset); // within the new range
  InvalidateRect(bar, nullptr, FALSE);
}

int dialog_scroll_offset(HWND dialog)
{
  HWND bar = bar_of(dialog);
  Scrolling* scrolling = bar ? scrolling_of(bar) : nullptr;
  return scrolling ? scrolling->offset : 0;
}

}
