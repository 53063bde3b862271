#include "platform/controls/row_list.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace controls {
namespace {

constexpr int FRAME = ROW_LIST_FRAME;
constexpr int DRAG_THRESHOLD = 4;

// The stylus's press as the list follows it.
struct Press {
  bool down { false };    // a press the list follows
  bool opening { false }; // the press that opened the drop-down
  bool outside { false }; // it began outside the drop-down
  bool moved { false };   // a child list's press became a drag
  int start_y { 0 };
  int start_top { 0 };
};

struct RowList : user::WindowRecord {
  RowList(const RowListTable& rows, RowListBehaviour how, HWND owned_by)
      : table(rows)
      , behaviour(how)
      , owner(owned_by)
  {
  }
  RowListTable table;
  RowListBehaviour behaviour;
  HWND owner;
  int hot { -1 };
  int top { 0 };
  Press press;
  bool dismissing { false };
};

RowList* list_of(HWND list) { return user::record_of<RowList>(list); }

HWND owner_of(HWND list, const RowList& rows) { return rows.owner ? rows.owner : GetParent(list); }

int count_of(HWND list, const RowList& rows) { return rows.table.count(owner_of(list, rows)); }

int height_of(HWND list, const RowList& rows, int row) { return rows.table.row_height(owner_of(list, rows), row); }

bool selectable(HWND list, const RowList& rows, int row)
{
  return !rows.table.selectable || rows.table.selectable(owner_of(list, rows), row);
}

// The bottom edge rows may not cross: the frame's.
int inner_bottom(HWND list)
{
  RECT client {};
  GetClientRect(list, &client);
  return int(client.bottom) - FRAME;
}

int inner_right(HWND list)
{
  RECT client {};
  GetClientRect(list, &client);
  return int(client.right) - FRAME;
}

// Calls `each(row, rect)` for the rows shown, from the first, while it answers true.
template <typename Each>
void for_each_shown(HWND list, const RowList& rows, Each each)
{
  int bottom = inner_bottom(list), right = inner_right(list), count = count_of(list, rows);
  int y = FRAME;
  for (int row = rows.top; row < count && y < bottom; ++row) {
    int height = height_of(list, rows, row);
    if (!each(row, RECT { FRAME, y, right, y + height }))
      return;
    y += height;
  }
}

void set_hot(HWND list, RowList& rows, int row)
{
  if (rows.hot == row)
    return;
  rows.hot = row;
  InvalidateRect(list, nullptr, FALSE);
}

void set_top(HWND list, RowList& rows, int top)
{
  if (rows.top == top)
    return;
  rows.top = top;
  InvalidateRect(list, nullptr, FALSE);
}

// The first row from which the last rows fill the list; a row that does not
// fit alone is shown from its top.
int last_top(HWND list, const RowList& rows)
{
  int room = inner_bottom(list) - FRAME, count = count_of(list, rows);
  int top = count;
  while (top > 0 && room >= height_of(list, rows, top - 1))
    room -= height_of(list, rows, --top);
  return std::min(top, std::max(0, count - 1));
}

void paint(HWND list, const RowList& rows)
{
  HWND owner = owner_of(list, rows);
  ControlPaint painting(list, rows.table.font ? rows.table.font(owner) : nullptr);
  HDC dc = painting.dc();
  fill(dc, painting.client(), COLORS.window);
  frame(dc, painting.client(), COLORS.frame, FRAME);
  for_each_shown(list, rows, [&](int row, const RECT& rect) {
    rows.table.paint_row(owner, dc, row, rect, row == rows.hot);
    return true;
  });
}

// The table's call that may end the list: nothing of the record is read after it.
void choose(HWND list, RowList& rows, int row)
{
  RowListTable table = rows.table;
  table.chosen(owner_of(list, rows), row);
}

void dismiss(HWND list, RowList& rows)
{
  if (!rows.behaviour.drop_down || std::exchange(rows.dismissing, true))
    return;
  RowListTable table = rows.table;
  table.dismissed(owner_of(list, rows));
}

bool inside(HWND list, POINT point)
{
  RECT client {};
  GetClientRect(list, &client);
  return point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
}

// A child list: a tap chooses the row under it, a drag scrolls the rows.
void child_stylus(HWND list, RowList& rows, user::Stylus stylus, POINT point)
{
  Press& press = rows.press;
  if (stylus == user::Stylus::Down) {
    press = Press { true, false, false, false, point.y, rows.top };
    SetCapture(list);
    return;
  }
  if (!press.down)
    return;
  if (stylus == user::Stylus::Move) {
    int moved = point.y - press.start_y;
    press.moved = press.moved || std::abs(moved) >= DRAG_THRESHOLD;
    if (press.moved)
      row_list_scroll_to(list, press.start_top - moved / std::max(1, height_of(list, rows, 0)));
    return;
  }
  press.down = false;
  if (GetCapture() == list)
    ReleaseCapture();
  int row = row_list_row_at(list, point);
  if (!press.moved && row >= 0)
    choose(list, rows, row);
}

void drop_down_stylus(HWND list, RowList& rows, user::Stylus stylus, POINT point)
{
  const RowListBehaviour& how = rows.behaviour;
  Press& press = rows.press;
  int row = row_list_row_at(list, point);
  switch (stylus) {
  case user::Stylus::Down:
    press = Press { true, false, !inside(list, point) };
    if (press.outside && !how.outside_dismisses_on_lift)
      return dismiss(list, rows);
    set_hot(list, rows, row);
    return;
  case user::Stylus::Move:
    if (press.down && !press.outside && (row >= 0 || !how.keep_hot_off_rows))
      set_hot(list, rows, row);
    return;
  case user::Stylus::Up:
    if (!std::exchange(press.down, false))
      return;
    if (press.outside)
      return dismiss(list, rows);
    if (row >= 0)
      return choose(list, rows, row);
    if (how.lift_off_rows_dismisses && !press.opening)
      return dismiss(list, rows);
    if (!how.keep_hot_off_rows)
      set_hot(list, rows, -1);
    return;
  }
}

void on_capture_changed(HWND list, RowList& rows, HWND taker)
{
  if (taker == list)
    return;
  rows.press.down = false;
  dismiss(list, rows);
}

// The next selectable row from `from` in direction `step`, wrapping; -1 for none.
int next_selectable(HWND list, const RowList& rows, int from, int step)
{
  int count = count_of(list, rows);
  for (int i = 1; i <= count; ++i) {
    int candidate = ((from + step * i) % count + count) % count;
    if (selectable(list, rows, candidate))
      return candidate;
  }
  return -1;
}

LRESULT CALLBACK row_list_procedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
  RowList* rows = list_of(list);
  if (!rows)
    return DefWindowProcW(list, message, wParam, lParam);
  if (std::optional<user::Stylus> stylus = user::stylus_of(message)) {
    row_list_stylus(list, *stylus, user::point_of(lParam));
    return 0;
  }
  switch (message) {
  case WM_PAINT:
    paint(list, *rows);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_CAPTURECHANGED:
    on_capture_changed(list, *rows, reinterpret_cast<HWND>(lParam));
    return 0;
  case WM_CLOSE:
    if (!rows->behaviour.drop_down)
      break;
    dismiss(list, *rows);
    return 0;
  default:
    break;
  }
  return DefWindowProcW(list, message, wParam, lParam);
}

}

void paint_text_row(HDC dc, const RECT& rect, bool hot, const TextRow& row)
{
  if (hot)
    fill(dc, rect, COLORS.selection);
  SetTextColor(dc, row.grayed ? COLORS.disabled_text : hot ? COLORS.selected_text : COLORS.text);
  RECT text { rect.left + row.left, rect.top, rect.right - row.right, rect.bottom };
  DrawTextW(dc, row.text, row.length, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | row.format);
}

void register_row_list_class(const WCHAR* name, user::RecordMaker make_record)
{
  register_class(name, row_list_procedure, make_record);
}

std::unique_ptr<user::WindowRecord> make_row_list_record(
    const RowListTable& table, RowListBehaviour behaviour, HWND owner)
{
  return std::make_unique<RowList>(table, behaviour, owner);
}

HWND create_drop_down(const WCHAR* class_name, const RowListTable& table, RowListBehaviour behaviour, HWND owner,
    RECT place)
{
  register_row_list_class(class_name);
  return user::create_window_with_record(make_row_list_record(table, behaviour, owner),
      WS_EX_TOPMOST | WS_EX_NOACTIVATE, class_name, u"", WS_POPUP, place.left, place.top, place.right - place.left,
      place.bottom - place.top, owner, nullptr, nullptr, nullptr);
}

void drop_down(HWND list, bool opening_press)
{
  if (RowList* rows = list_of(list)) {
    rows->press = Press {};
    rows->press.down = rows->press.opening = opening_press;
  }
  ShowWindow(list, SW_SHOWNA);
  UpdateWindow(list);
  SetCapture(list);
}

void close_drop_down(HWND list)
{
  if (RowList* rows = list_of(list))
    rows->dismissing = true; // the capture's release is no dismissal
  if (GetCapture() == list)
    ReleaseCapture();
  DestroyWindow(list);
}

void row_list_stylus(HWND list, user::Stylus stylus, POINT point)
{
  RowList* rows = list_of(list);
  if (!rows)
    return;
  if (rows->behaviour.drop_down)
    drop_down_stylus(list, *rows, stylus, point);
  else
    child_stylus(list, *rows, stylus, point);
}

bool row_list_key(HWND list, UINT key)
{
  RowList* rows = list_of(list);
  if (!rows)
    return false;
  switch (key) {
  case VK_DOWN:
    set_hot(list, *rows, next_selectable(list, *rows, rows->hot < 0 ? -1 : rows->hot, 1));
    return true;
  case VK_UP:
    set_hot(list, *rows, next_selectable(list, *rows, rows->hot < 0 ? 0 : rows->hot, -1));
    return true;
  case VK_RETURN:
    choose(list, *rows, rows->hot);
    return true;
  case VK_ESCAPE:
    dismiss(list, *rows);
    return true;
  default:
    return false;
  }
}

int row_list_hot(HWND list)
{
  RowList* rows = list_of(list);
  return rows ? rows->hot : -1;
}

void row_list_set_hot(HWND list, int row)
{
  if (RowList* rows = list_of(list))
    set_hot(list, *rows, row);
}

void row_list_show(HWND list, int row)
{
  RowList* rows = list_of(list);
  if (!rows || row < 0)
    return;
  int top = std::min(rows->top, row);
  auto bottom_of_row = [&] {
    int y = FRAME;
    for (int at = top; at <= row; ++at)
      y += height_of(list, *rows, at);
    return y;
  };
  while (top < row && bottom_of_row() > inner_bottom(list))
    ++top;
  set_top(list, *rows, top);
}

void row_list_scroll_to(HWND list, int row)
{
  if (RowList* rows = list_of(list))
    set_top(list, *rows, std::clamp(row, 0, std::max(0, last_top(list, *rows))));
}

int row_list_top(HWND list)
{
  RowList* rows = list_of(list);
  return rows ? rows->top : 0;
}

RECT row_list_row_rect(HWND list, int row)
{
  RowList* rows = list_of(list);
  RECT found {};
  if (rows)
    for_each_shown(list, *rows, [&](int at, const RECT& rect) {
      if (at == row)
        found = rect;
      return at < row;
    });
  return found;
}

int row_list_row_at(HWND list, POINT point)
{
  RowList* rows = list_of(list);
  int found = -1;
  if (rows)
    for_each_shown(list, *rows, [&](int row, const RECT& rect) {
      if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom)
        found = selectable(list, *rows, row) ? row : -1;
      return found < 0 && point.y >= rect.bottom;
    });
  return found;
}

}
