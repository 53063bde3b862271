// msctls_trackbar32: a thumb on a channel for a position within a range,
// horizontal or with TBS_VERT vertical (the minimum at the left or the top).
// The stylus drags the thumb or, beside it, moves a page toward the tap; the
// arrow keys move a line, Page Up and Page Down a page, Home and End to the
// ends. Each change goes to the parent as WM_HSCROLL or WM_VSCROLL, and the
// end of a drag or a key as TB_ENDTRACK. The thumb points toward the ticks
// (TBS_TOP, TBS_LEFT; square with TBS_BOTH); TBS_NOTICKS leaves them out.
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/shapes.h"
#include "platform/user/message_decode.h"
#include "platform/win32/commctrl.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace controls {
namespace {

// One trackbar's state. After each change minimum <= position <= maximum holds, because position
// is written only through clamped(), and line and page stay at least 1.
struct Trackbar : user::WindowRecord {
  int minimum { 0 };
  int maximum { 100 };
  int position { 0 };
  int line { 1 };
  int page { 20 };
  // Set once a program chooses the page size; from then on a new range no longer recomputes it.
  bool page_set { false };
  bool tracking { false }; // holds the capture from a touch until the lift
  // Set only together with tracking. Tracking without it means a tap beside the thumb that moved a
  // page.
  bool dragging { false };
  int grip { 0 }; // where along the thumb the stylus holds it
  bool focused { false };
};

constexpr COLORREF THUMB_FACE = RGB(192, 192, 192);
constexpr COLORREF THUMB_DRAGGED = RGB(128, 128, 128);
constexpr int CHANNEL_THICKNESS = 4;
constexpr int TICK_LENGTH = 3;

DWORD style_of(HWND window) { return DWORD(GetWindowLongW(window, GWL_STYLE)); }
bool is_vertical(HWND window) { return style_of(window) & TBS_VERT; }

// The trackbar's lengths along its axis and across it.
struct Axis {
  int length;
  int across;
  int thumb;          // the thumb's length along the axis (odd)
  int first, last;    // where the thumb's centre goes for the minimum and the maximum
};

Axis axis_of(HWND window)
{
  RECT client {};
  GetClientRect(window, &client);
  bool vertical = is_vertical(window);
  Axis axis {};
  axis.length = vertical ? client.bottom : client.right;
  axis.across = vertical ? client.right : client.bottom;
  // The lowest bit is forced on so that the thumb has a middle pixel with equal halves. A client
  // area of 200 by 24 gives a thumb of 15, first 7 and last 192.
  axis.thumb = std::max(7, axis.across * 5 / 8) | 1;
  axis.first = axis.thumb / 2;
  // In a control shorter than its thumb last equals first, so the travel is 0 and never negative.
  axis.last = std::max(axis.first, axis.length - 1 - axis.thumb / 2);
  return axis;
}

// 64 bits: a range and a length of a whole int each still multiply.
int centre_of(const Axis& axis, const Trackbar& bar)
{
  int64_t span = int64_t(bar.maximum) - bar.minimum;
  // An empty range would divide by zero below; the thumb rests at the start instead.
  if (span <= 0)
    return axis.first;
  // For the range 0 to 100, first 7 and last 192, position 25 gives 7 + 25 * 185 / 100 = 53.
  return int(axis.first + (int64_t(bar.position) - bar.minimum) * (axis.last - axis.first) / span);
}

// The inverse of centre_of, for a point along the axis. Points beyond either end count as that
// end.
int position_at(const Axis& axis, const Trackbar& bar, int along)
{
  int64_t travel = axis.last - axis.first;
  if (travel <= 0)
    return bar.minimum;
  int64_t offset = std::clamp<int64_t>(along - axis.first, 0, travel);
  int64_t span = int64_t(bar.maximum) - bar.minimum;
  // Half the travel is added to round to the nearest position. Centre 53 is offset 46 of 185:
  // (4600 + 92) / 185 gives 25 again, where plain division would give 24.
  return int(bar.minimum + (offset * span + travel / 2) / travel);
}

// Takes 64 bits so that a position plus a page or line cannot overflow before it is limited.
// std::clamp needs minimum <= maximum, which set_range ensures.
int clamped(const Trackbar& bar, int64_t position) { return int(std::clamp<int64_t>(position, bar.minimum, bar.maximum)); }

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// The parent handles the message before this returns, so callers store the new state first. Only
// the two thumb codes carry a position, and only its low 16 bits fit; TBM_GETPOS returns the whole
// value.
void notify(HWND window, const Trackbar& bar, WORD code)
{
  WORD position = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? WORD(bar.position) : 0;
  SendMessageW(GetParent(window), is_vertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
      LPARAM(window));
}

// Whether the thumb moved.
bool move_to(HWND window, Trackbar& bar, int64_t position)
{
  int next = clamped(bar, position);
  // Callers use this answer to tell whether there is anything to report. No message goes to the
  // parent from here, so a program's own TBM_SETPOS is not echoed back to it.
  if (next == bar.position)
    return false;
  bar.position = next;
  repaint(window);
  return true;
}

void set_range(HWND window, Trackbar& bar, int minimum, int maximum, bool redraw)
{
  // Ends given in the wrong order are swapped: a new minimum of 150 against a maximum of 100 makes
  // the range 100 to 150.
  bar.minimum = std::min(minimum, maximum);
  bar.maximum = std::max(minimum, maximum);
  if (!bar.page_set)
    bar.page = std::max<int>(1, int((int64_t(bar.maximum) - bar.minimum) / 5));
  // The old position may lie outside the new range. It moves to the nearer end without a message
  // to the parent.
  bar.position = clamped(bar, bar.position);
  if (redraw)
    repaint(window);
}

// Rectangles in client coordinates from positions along and across the axis.
RECT oriented(bool vertical, int along_start, int along_end, int across_start, int across_end)
{
  // Lets the drawing code be written once in along and across terms for both orientations.
  return vertical ? RECT { across_start, along_start, across_end, along_end }
                  : RECT { along_start, across_start, along_end, across_end };
}

// Ticks grow from across_start toward lower coordinates when direction is negative, else toward
// higher ones. Without room for one per value, only the two ends are marked.
void draw_ticks(HDC dc, HWND window, const Axis& axis, const Trackbar& bar, int across_start, int direction)
{
  bool vertical = is_vertical(window);
  std::vector<int> places { axis.first, axis.last };
  int64_t span = int64_t(bar.maximum) - bar.minimum;
  // One tick per value needs at least 3 pixels between them: 185 pixels of travel allow it for a
  // span of 10 but not of 100. This also bounds the loop by the control's length.
  if ((style_of(window) & TBS_AUTOTICKS) && span > 0 && (axis.last - axis.first) / span >= 3) {
    places.clear();
    for (int64_t value = 0; value <= span; ++value)
      places.push_back(int(axis.first + value * (axis.last - axis.first) / span));
  }
  int from = direction < 0 ? across_start - TICK_LENGTH : across_start;
  for (int place : places)
    fill(dc, oriented(vertical, place, place + 1, from, from + TICK_LENGTH), COLORS.frame);
}

void draw_thumb(HDC dc, HWND window, const Axis& axis, const Trackbar& bar, int across_start, int across_end)
{
  bool vertical = is_vertical(window);
  DWORD style = style_of(window);
  int centre = centre_of(axis, bar);
  // The end is exclusive: centre 53 with a thumb of 15 covers 46 up to but not including 61, with
  // 7 pixels on each side of the centre.
  int start = centre - axis.thumb / 2;
  int end = start + axis.thumb;
  COLORREF face = bar.dragging ? THUMB_DRAGGED : THUMB_FACE;
  COLORREF ink = IsWindowEnabled(window) ? COLORS.frame : COLORS.disabled_text;
  RECT body = oriented(vertical, start, end, across_start, across_end);
  if (style & TBS_BOTH) {
    fill(dc, body, face);
    frame(dc, body, ink, 1);
    return;
  }
  // A point of half the thumb's length toward the ticks' side.
  bool toward_start = style & TBS_TOP; // TBS_LEFT for a vertical trackbar
  // The body is split here: a thumb of 15 gives up 7 pixels of its breadth to the tip, and the
  // square keeps the rest.
  int point = axis.thumb / 2;
  RECT square = body;
  RECT tip = body;
  if (vertical) {
    (toward_start ? square.left : square.right) += toward_start ? point : -point;
    tip = toward_start ? RECT { body.left, body.top, square.left, body.bottom } : RECT { square.right, body.top, body.right, body.bottom };
  } else {
    (toward_start ? square.top : square.bottom) += toward_start ? point : -point;
    tip = toward_start ? RECT { body.left, body.top, body.right, square.top } : RECT { body.left, square.bottom, body.right, body.bottom };
  }
  Pointing pointing = vertical ? (toward_start ? Pointing::Left : Pointing::Right) : (toward_start ? Pointing::Up : Pointing::Down);
  // The outline comes from two triangles: a full one in ink, then one drawn in by a pixel at its
  // sides and its point in the face colour. The order matters, as the second leaves only the rim
  // of the first.
  fill_triangle(dc, tip, pointing, ink);
  RECT inner_tip { tip.left + (vertical ? 0 : 1), tip.top + (vertical ? 1 : 0), tip.right - (vertical ? 0 : 1), tip.bottom - (vertical ? 1 : 0) };
  if (vertical)
    (toward_start ? inner_tip.left : inner_tip.right) += toward_start ? 1 : -1;
  else
    (toward_start ? inner_tip.top : inner_tip.bottom) += toward_start ? 1 : -1;
  fill_triangle(dc, inner_tip, pointing, face);
  fill(dc, square, face);
  frame(dc, square, ink, 1);
  // The square's edge toward the point stays open.
  RECT seam = vertical ? RECT { toward_start ? square.left : square.right - 1, square.top + 1, toward_start ? square.left + 1 : square.right, square.bottom - 1 }
                       : RECT { square.left + 1, toward_start ? square.top : square.bottom - 1, square.right - 1, toward_start ? square.top + 1 : square.bottom };
  fill(dc, seam, face);
}

void paint(HWND window, const Trackbar& bar)
{
  ControlPaint painting(window, nullptr);
  HDC dc = painting.dc();
  // The whole client area is filled first because WM_ERASEBKGND erases nothing; the old thumb
  // would otherwise stay visible.
  fill(dc, painting.client(), COLORS.window);
  Axis axis = axis_of(window);
  bool vertical = is_vertical(window);
  DWORD style = style_of(window);
  bool ticks = !(style & TBS_NOTICKS);
  // The thumb fills the breadth but the ticks' room.
  int across_start = ticks && (style & (TBS_TOP | TBS_BOTH)) ? TICK_LENGTH + 1 : 0;
  // Each side with ticks gives up their length and one pixel of gap. For a breadth of 24, TBS_BOTH
  // leaves the thumb 4 to 20, TBS_TOP 4 to 24 and neither style 0 to 20.
  int across_end = axis.across - (ticks && !(style & TBS_TOP) ? TICK_LENGTH + 1 : 0);
  int middle = (across_start + across_end) / 2;
  // The channel reaches 2 pixels past the outermost centres; its end is exclusive, hence the 3.
  RECT channel = oriented(vertical, axis.first - 2, axis.last + 3, middle - CHANNEL_THICKNESS / 2,
      middle - CHANNEL_THICKNESS / 2 + CHANNEL_THICKNESS);
  fill(dc, channel, COLORS.window);
  frame(dc, channel, IsWindowEnabled(window) ? COLORS.frame : COLORS.disabled_text, 1);
  if (ticks) {
    if (style & (TBS_TOP | TBS_BOTH))
      draw_ticks(dc, window, axis, bar, across_start - 1, -1);
    if (!(style & TBS_TOP) || (style & TBS_BOTH))
      draw_ticks(dc, window, axis, bar, across_end + 1, 1);
  }
  // Drawn after the channel so that the thumb covers it.
  draw_thumb(dc, window, axis, bar, across_start, across_end);
  if (bar.focused)
    frame(dc, painting.client(), COLORS.focus, 1);
}

int along_of(HWND window, POINT point) { return is_vertical(window) ? point.y : point.x; }

void on_stylus_down(HWND window, Trackbar& bar, POINT point)
{
  if (GetFocus() != window)
    SetFocus(window);
  Axis axis = axis_of(window);
  int along = along_of(window, point);
  int centre = centre_of(axis, bar);
  // With the capture, moves and the lift still arrive when the stylus leaves the control.
  SetCapture(window);
  bar.tracking = true;
  if (along >= centre - axis.thumb / 2 && along <= centre + axis.thumb / 2) {
    bar.dragging = true;
    // Kept so that the thumb does not jump to the stylus: held 3 pixels right of its centre, it
    // stays 3 pixels behind throughout the drag.
    bar.grip = along - centre;
    repaint(window);
    return;
  }
  bool before = along < centre;
  move_to(window, bar, int64_t(bar.position) + (before ? -bar.page : bar.page));
  // Unlike a key, a tap is reported even when the thumb is already at its end and did not move.
  notify(window, bar, before ? TB_PAGEUP : TB_PAGEDOWN);
}

void on_stylus_move(HWND window, Trackbar& bar, POINT point)
{
  // A tap that moved a page does not turn into a drag, even though tracking is on.
  if (!bar.dragging)
    return;
  int before = bar.position;
  move_to(window, bar, position_at(axis_of(window), bar, along_of(window, point) - bar.grip));
  // The thumb rests only on whole positions, so small movements within one send nothing.
  if (bar.position != before)
    notify(window, bar, TB_THUMBTRACK);
}

void on_stylus_up(HWND window, Trackbar& bar)
{
  if (!bar.tracking)
    return;
  bool dragged = bar.dragging;
  // Cleared before the release, which sends this window WM_CAPTURECHANGED; on_capture_lost would
  // otherwise take it for a loss and send a second TB_ENDTRACK.
  bar.tracking = bar.dragging = false;
  if (GetCapture() == window)
    ReleaseCapture();
  if (dragged) {
    repaint(window);
    // The final position goes out before TB_ENDTRACK, which carries none.
    notify(window, bar, TB_THUMBPOSITION);
  }
  notify(window, bar, TB_ENDTRACK);
}

// Another window took the capture: the drag or the paging ends where it is.
void on_capture_lost(HWND window, Trackbar& bar, HWND holder)
{
  if (!bar.tracking || holder == window)
    return;
  bar.tracking = false;
  // The thumb stays at its last dragged position and needs repainting only for its colour; no
  // TB_THUMBPOSITION is sent.
  if (std::exchange(bar.dragging, false))
    repaint(window);
  notify(window, bar, TB_ENDTRACK);
}

struct KeyStep {
  UINT key;
  WORD code;
};
// Both arrow pairs work in either orientation; up and left go toward the minimum.
constexpr KeyStep KEY_STEPS[] = {
  { VK_LEFT, TB_LINEUP }, { VK_UP, TB_LINEUP }, { VK_RIGHT, TB_LINEDOWN }, { VK_DOWN, TB_LINEDOWN },
  { VK_PRIOR, TB_PAGEUP }, { VK_NEXT, TB_PAGEDOWN }, { VK_HOME, TB_TOP }, { VK_END, TB_BOTTOM },
};

const KeyStep* step_for(UINT key)
{
  for (const KeyStep& step : KEY_STEPS)
    if (step.key == key)
      return &step;
  return nullptr;
}

// May lie outside the range; move_to limits it. TB_BOTTOM, the one remaining code in KEY_STEPS,
// falls to the default.
int64_t target_of(const Trackbar& bar, WORD code)
{
  switch (code) {
  case TB_LINEUP:
    return int64_t(bar.position) - bar.line;
  case TB_LINEDOWN:
    return int64_t(bar.position) + bar.line;
  case TB_PAGEUP:
    return int64_t(bar.position) - bar.page;
  case TB_PAGEDOWN:
    return int64_t(bar.position) + bar.page;
  case TB_TOP:
    return bar.minimum;
  default:
    return bar.maximum;
  }
}

void on_key(HWND window, Trackbar& bar, user::KeyPress press)
{
  const KeyStep* step = step_for(press.key);
  if (!step || bar.dragging)
    return;
  // A held key repeats its step with each WM_KEYDOWN, but its release sends a single TB_ENDTRACK.
  if (!press.down) {
    notify(window, bar, TB_ENDTRACK);
    return;
  }
  // A key that cannot move the thumb (at its end) tells nothing until the
  // key's release ends it.
  if (move_to(window, bar, target_of(bar, step->code)))
    notify(window, bar, step->code);
}

// Returns the previous size, as the messages' result. Zero or less is stored as 1, so a step
// always has a length.
LRESULT set_size(int& field, bool* set_flag, int value)
{
  int previous = field;
  field = std::max(1, value);
  if (set_flag)
    *set_flag = true;
  return previous;
}

LRESULT handle(HWND window, Trackbar& bar, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT:
    paint(window, bar);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
    on_stylus_down(window, bar, user::point_of(lParam));
    return 0;
  case WM_MOUSEMOVE:
    on_stylus_move(window, bar, user::point_of(lParam));
    return 0;
  case WM_LBUTTONUP:
    on_stylus_up(window, bar);
    return 0;
  case WM_CAPTURECHANGED:
    on_capture_lost(window, bar, reinterpret_cast<HWND>(lParam));
    return 0;
  case WM_KEYDOWN:
  case WM_KEYUP:
    on_key(window, bar, *user::key_of(message, wParam));
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    bar.focused = message == WM_SETFOCUS;
    repaint(window);
    return 0;
  case WM_GETDLGCODE:
    // Without this a dialog would use the arrow keys to move between its controls.
    return DLGC_WANTARROWS;
  case TBM_GETPOS:
    return bar.position;
  case TBM_SETPOS:
    move_to(window, bar, LONG(lParam));
    return 0;
  case TBM_SETRANGE:
    // Each 16-bit half is read as signed, so 0xFFF6 means -10. Wider ends need the separate
    // minimum and maximum messages.
    set_range(window, bar, short(LOWORD(lParam)), short(HIWORD(lParam)), wParam);
    return 0;
  case TBM_SETRANGEMIN:
    set_range(window, bar, LONG(lParam), bar.maximum, wParam);
    return 0;
  case TBM_SETRANGEMAX:
    set_range(window, bar, bar.minimum, LONG(lParam), wParam);
    return 0;
  case TBM_GETRANGEMIN:
    return bar.minimum;
  case TBM_GETRANGEMAX:
    return bar.maximum;
  case TBM_SETPAGESIZE:
    return set_size(bar.page, &bar.page_set, int(lParam));
  case TBM_GETPAGESIZE:
    return bar.page;
  case TBM_SETLINESIZE:
    return set_size(bar.line, nullptr, int(lParam));
  case TBM_GETLINESIZE:
    return bar.line;
  case WM_ENABLE:
  // The enabled state changes the ink, and the style decides the axis, the ticks and the thumb's
  // shape, so everything is drawn anew.
  case WM_STYLECHANGED:
    repaint(window);
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

ControlClass trackbar_class() { return { record_procedure<Trackbar, handle>, user::make_record<Trackbar> }; }

}
