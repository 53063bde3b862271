// ComboBox: a field showing the selected entry of a list, with a button that
// opens the list below it (above it where the screen ends). CBS_DROPDOWNLIST
// opens on a tap anywhere on the field; CBS_DROPDOWN has an edit field of its
// own and opens by its button. CBS_SORT keeps the entries in the order of
// their names, compared without regard to case. The open list follows the
// stylus and closes on a choice or on a tap elsewhere; Up and Down move the
// selection. A choice by the user sends CBN_SELCHANGE.
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/row_list.h"
#include "platform/controls/shapes.h"
#include "platform/device/device.h"
#include "platform/user/message_decode.h"
#include "platform/win32/commctrl.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace controls {
namespace {

// Runs each combo box window from one Combo record: combo_procedure sets it up at WM_CREATE,
// handle takes input and focus, and what it leaves goes on to handle_list_message, which tries
// handle_text_message first. The drop-down is a window of its own that holds no entries; the
// callbacks in ENTRY_ROWS read them from the combo box's record. Changes of the selected entry go
// through select, which keeps the edit field and the painting in step. The user's choices pass
// through choose or select_by_user, which add CBN_SELCHANGE; messages from the program call select
// directly and send none.
constexpr const WCHAR* LIST_CLASS = u"ComboLBox";
constexpr int EDIT_ID = 1001;
constexpr int TEXT_MARGIN = 3;

// `data` is the program's own value from CB_SETITEMDATA, 0 until it is set; the code here stores
// it and hands it back.
struct Item {
  std::u16string text;
  LPARAM data { 0 };
};

// `selected` is CB_ERR (-1) or a valid index into `items`, and much of the code indexes with it
// after testing only its sign. Whatever adds or removes entries must therefore shift or clear it
// as insert and delete_string do.
struct Combo : user::WindowRecord {
  HFONT font { nullptr };
  std::vector<Item> items;
  int selected { CB_ERR };
  int drop_height { 0 };     // the template's height: field and list together
  HWND list { nullptr };     // the open list
  HWND edit { nullptr };     // CBS_DROPDOWN's field
  // The field's procedure from before make_edit replaced it; edit_procedure passes on to it what
  // the combo box does not take.
  WNDPROC edit_procedure { nullptr };
  // Stays false for CBS_DROPDOWN, where WM_SETFOCUS hands the focus on to the edit field.
  bool focused { false };
};

// The low two bits hold the kind as a number, not as flags: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST
// is 3. They must be compared whole, since testing for bit 2 alone would match both.
DWORD kind_of(HWND window) { return DWORD(GetWindowLongW(window, GWL_STYLE)) & 0x3; }
bool has_edit(HWND window) { return kind_of(window) == CBS_DROPDOWN; }

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Measured afresh at each call, so the heights derived from it follow the current font without
// anything to update.
int line_height(HFONT font)
{
  MeasuringContext screen(nullptr, font);
  TEXTMETRICW metrics {};
  GetTextMetricsW(screen.dc(), &metrics);
  return metrics.tmHeight;
}

// With a line of 13 pixels the field is 19 high and each row of the list 15.
int field_height(const Combo& combo) { return line_height(combo.font) + 6; }
int item_height(const Combo& combo) { return line_height(combo.font) + 2; }

// A square at the right end, as wide as the field is high but at least 11, and cut to the client's
// width. A client of 100 by 19 gives x from 81 to 100; one only 8 wide is all button.
RECT button_rect(HWND window)
{
  RECT client {};
  GetClientRect(window, &client);
  int side = std::max<int>(11, client.bottom - client.top);
  return { std::max<LONG>(client.left, client.right - side), client.top, client.right, client.bottom };
}

// The field keeps the height of one line; the template's height is the list's.
void fit_field(HWND window, Combo& combo)
{
  RECT rect {};
  GetClientRect(window, &rect);
  // SWP_NOMOVE makes the two zeros for the position count for nothing; only the height changes to
  // one line of the font.
  SetWindowPos(window, nullptr, 0, 0, rect.right, field_height(combo), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (combo.edit) {
    // Taken after SetWindowPos, because the button's width follows the field's new height.
    RECT button = button_rect(window);
    // The field reaches one pixel into the button, as the painted field of a drop-down list does,
    // so the two share one column.
    MoveWindow(combo.edit, 0, 0, button.left + 1, field_height(combo), TRUE);
  }
}

void show_selection_in_edit(Combo& combo)
{
  if (!combo.edit)
    return;
  // With nothing selected the field is emptied. The EN_CHANGE that the edit field sends for this
  // arrives here as WM_COMMAND, which handle drops.
  const WCHAR* text = combo.selected >= 0 ? combo.items[size_t(combo.selected)].text.c_str() : u"";
  SetWindowTextW(combo.edit, text);
}

// An index outside the entries, CB_ERR included, clears the selection instead of failing, so
// callers may pass a program's number unchecked. The parent is not told; that is left to callers
// acting for the user.
void select(HWND window, Combo& combo, int index)
{
  combo.selected = index >= 0 && size_t(index) < combo.items.size() ? index : CB_ERR;
  show_selection_in_edit(combo);
  repaint(window);
}

// ---- the list ----

int visible_rows(const Combo& combo)
{
  // The room is what the template's height leaves under the field, but at least one row. With 100
  // pixels, a field of 19 and rows of 15, 81 / 15 gives 5 rows; 3 entries need only 3, and an
  // empty list still shows one.
  int room = std::max(item_height(combo), combo.drop_height - field_height(combo));
  return std::max(1, std::min<int>(int(combo.items.size()), room / item_height(combo)));
}

// Below the field, or above it where the screen ends.
RECT list_place(HWND window, const Combo& combo)
{
  // Works in screen coordinates. Five rows of 15 make a height of 77: under a field from 200 to
  // 219 on a screen 240 high that would end at 296, so the list goes above, from 123 to 200. Where
  // it fits neither way it stays below.
  RECT field {};
  GetWindowRect(window, &field);
  int height = visible_rows(combo) * item_height(combo) + 2;
  int top = field.bottom;
  if (top + height > device::config().height && field.top - height >= 0)
    top = field.top - height;
  return { field.left, top, field.right, top + height };
}

void close_list(HWND window, Combo& combo)
{
  // The handle is cleared before the window is closed, so a call that comes back here during the
  // closing finds no list and returns. This keeps CBN_CLOSEUP to one for each opening, and makes a
  // call with no open list harmless.
  HWND list = std::exchange(combo.list, nullptr);
  if (!list)
    return;
  close_drop_down(list);
  repaint(window);
  notify_parent(window, CBN_CLOSEUP);
}

void choose(HWND window, Combo& combo, int index)
{
  // Closing comes first, so the parent gets CBN_CLOSEUP before CBN_SELCHANGE. The index is checked
  // only afterwards, because the parent may have changed the entries while handling the first.
  // Taking the entry already selected just closes the list.
  close_list(window, combo);
  if (index < 0 || size_t(index) >= combo.items.size() || index == combo.selected)
    return;
  select(window, combo, index);
  notify_parent(window, CBN_SELCHANGE);
}

// The list's rows are the owning combo box's entries.
const RowListTable ENTRY_ROWS {
  [](HWND window) {
    // `window` is the combo box and not the list; without a record the list has no rows.
    const Combo* combo = user::record_of<Combo>(window);
    return combo ? int(combo->items.size()) : 0;
  },
  [](HWND window, int) { return item_height(*user::record_of<Combo>(window)); },
  nullptr,
  [](HWND window) {
    const Combo* combo = user::record_of<Combo>(window);
    return combo ? combo->font : nullptr;
  },
  [](HWND window, HDC dc, int index, const RECT& line, bool hot) {
    // The index must be one the row count above allows; the text is read from the record at each
    // painting, not kept by the list.
    const std::u16string& text = user::record_of<Combo>(window)->items[size_t(index)].text;
    paint_text_row(dc, line, hot, { .text = text.c_str(), .left = TEXT_MARGIN - 1 });
  },
  [](HWND window, int index) {
    if (Combo* combo = user::record_of<Combo>(window))
      choose(window, *combo, index);
  },
  [](HWND window) {
    if (Combo* combo = user::record_of<Combo>(window))
      close_list(window, *combo);
  },
};

// The list follows the stylus with its highlight, kept when it slides off.
constexpr RowListBehaviour LIST_BEHAVIOUR { .keep_hot_off_rows = true };

void open_list(HWND window, Combo& combo, bool by_press)
{
  // A list that is already open is left as it is, so repeated calls do no harm, and a disabled
  // combo box does not open.
  if (combo.list || !IsWindowEnabled(window))
    return;
  // Sent before the list is made, so that a parent may fill in the entries now: list_place counts
  // them for the height afterwards.
  notify_parent(window, CBN_DROPDOWN);
  combo.list = create_drop_down(LIST_CLASS, ENTRY_ROWS, LIST_BEHAVIOUR, window, list_place(window, combo));
  if (!combo.list)
    return;
  // The highlight starts on the selected entry, and on_key moves on from the highlight while the
  // list is open.
  row_list_set_hot(combo.list, combo.selected);
  row_list_show(combo.list, combo.selected);
  drop_down(combo.list, by_press);
  repaint(window);
}

// ---- the field ----

void paint(HWND window, const Combo& combo)
{
  ControlPaint painting(window, combo.font);
  HDC dc = painting.dc();
  RECT client = painting.client();
  bool enabled = IsWindowEnabled(window);
  COLORREF ink = enabled ? COLORS.frame : COLORS.disabled_text;
  RECT button = button_rect(window);
  // With CBS_DROPDOWN the edit field is a child window that paints itself, so only the button is
  // drawn here.
  if (!combo.edit) {
    RECT field { client.left, client.top, button.left + 1, client.bottom };
    fill(dc, field, COLORS.window);
    frame(dc, field, ink, 1);
    RECT inside { field.left + 2, field.top + 2, field.right - 2, field.bottom - 2 };
    // While the list is open it carries the highlight, and the field goes back to plain colours.
    bool marked = combo.focused && !combo.list;
    if (marked)
      fill(dc, inside, COLORS.selection);
    if (combo.selected >= 0) {
      SetTextColor(dc, !enabled ? COLORS.disabled_text : marked ? COLORS.selected_text : COLORS.text);
      // `inside` already lies 2 pixels in, so the text starts TEXT_MARGIN, 3 pixels, from the
      // field's edge.
      RECT text { inside.left + TEXT_MARGIN - 2, inside.top, inside.right, inside.bottom };
      // DT_NOPREFIX shows an & in an entry as it is, instead of underlining the letter after it.
      DrawTextW(dc, combo.items[size_t(combo.selected)].text.c_str(), -1, &text,
          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  fill(dc, button, combo.list ? COLORS.pressed_face : COLORS.window);
  frame(dc, button, ink, 1);
  int side = button.right - button.left;
  // The | 1 makes the width odd, so the arrow can end in a single middle pixel. A button 19 wide
  // gives an arrow 9 wide and 5 high, starting 5 pixels in.
  int arrow_width = std::max(5, side / 2) | 1;
  int arrow_height = arrow_width / 2 + 1;
  int left = button.left + (side - arrow_width) / 2;
  int top = button.top + (button.bottom - button.top - arrow_height) / 2;
  fill_triangle(dc, { left, top, left + arrow_width, top + arrow_height }, Pointing::Down,
      combo.list ? COLORS.pressed_text : ink);
}

// With an edit field, a tap left of the button only moves the focus there; any other tap opens the
// list, or closes it when it is open.
void on_stylus_down(HWND window, Combo& combo, POINT at)
{
  if (combo.edit) {
    SetFocus(combo.edit);
    RECT button = button_rect(window);
    if (at.x < button.left)
      return;
  } else if (GetFocus() != window) {
    SetFocus(window);
  }
  if (combo.list)
    close_list(window, combo);
  else
    open_list(window, combo, true);
}

void show_in_list(const Combo& combo, int index)
{
  if (!combo.list)
    return;
  row_list_show(combo.list, index);
  row_list_set_hot(combo.list, index);
}

// Unlike choose, this leaves an open list open. An unchanged index sends nothing, so Down held on
// the last entry does not repeat CBN_SELCHANGE.
void select_by_user(HWND window, Combo& combo, int index)
{
  if (index == combo.selected || index < 0 || size_t(index) >= combo.items.size())
    return;
  select(window, combo, index);
  notify_parent(window, CBN_SELCHANGE);
}

// Where a key moves the selection from `from` among `count` entries; none for
// other keys. A field of its own (CBS_DROPDOWN) keeps Left, Right, Home and End.
std::optional<int> key_target(UINT key, int from, int count, int page, bool has_field)
{
  // `count` must be at least 1, or `last` would be -1; on_key sees to that. `from` may be -1 for
  // no selection, which takes Up and Down to the first entry. With 12 entries and a page of 5,
  // Page Down goes from 2 to 7 and from 9 to 11.
  int last = count - 1;
  switch (key) {
  case VK_UP:
    return from < 0 ? 0 : std::max(0, from - 1);
  case VK_DOWN:
    return from < 0 ? 0 : std::min(last, from + 1);
  case VK_PRIOR:
    return std::max(0, (from < 0 ? 0 : from) - page);
  case VK_NEXT:
    return std::min(last, (from < 0 ? 0 : from) + page);
  case VK_LEFT:
  case VK_RIGHT:
    if (has_field)
      return std::nullopt;
    return key == VK_LEFT ? std::max(0, from - 1) : std::min(last, from + 1);
  case VK_HOME:
  case VK_END:
    if (has_field)
      return std::nullopt;
    return key == VK_HOME ? 0 : last;
  default:
    return std::nullopt;
  }
}

// The arrows and the page keys select at once, in the open list as in the
// closed field; Enter takes the open list's entry, Escape closes it.
bool on_key(HWND window, Combo& combo, UINT key)
{
  // Returns whether the key was used up; edit_procedure keeps such a key from the edit field.
  int count = int(combo.items.size());
  // Only an open list takes these two; otherwise they fall through and are reported as not taken.
  if (combo.list && (key == VK_RETURN || key == VK_ESCAPE))
    return row_list_key(combo.list, key);
  if (!combo.list && key == VK_F4) {
    open_list(window, combo, false);
    return true;
  }
  // In an open list the stylus may have moved the highlight away from the selected entry, and the
  // keys go on from what the user sees.
  int from = combo.list ? row_list_hot(combo.list) : combo.selected;
  // With no entries there is no target, and the key is left to the edit field if there is one.
  std::optional<int> next = count ? key_target(key, from, count, std::max(1, visible_rows(combo)), combo.edit) : std::nullopt;
  if (!next)
    return count && (key == VK_UP || key == VK_DOWN);
  show_in_list(combo, *next);
  select_by_user(window, combo, *next);
  return true;
}

// A letter typed on a drop-down list selects the next entry that starts with
// it, after the selected one and wrapping.
void on_char(HWND window, Combo& combo, WCHAR typed)
{
  // Drops control characters such as Enter, Escape and Backspace, which also arrive as WM_CHAR.
  if (typed < 0x20)
    return;
  int count = int(combo.items.size());
  WCHAR letter[2] { typed, 0 };
  for (int step = 1; step <= count; ++step) {
    // With entry 2 of 5 selected the order is 3, 4, 0, 1, 2; with none selected it starts at 0.
    // The selected entry comes last, so a letter that only it matches changes nothing.
    int index = ((combo.selected < 0 ? -1 : combo.selected) + step + count) % count;
    const std::u16string& text = combo.items[size_t(index)].text;
    // Both letters are made into strings of one unit, so that lstrcmpiW can compare them without
    // regard to case.
    WCHAR first[2] { text.empty() ? WCHAR(0) : text[0], 0 };
    if (!text.empty() && lstrcmpiW(first, letter) == 0) {
      show_in_list(combo, index);
      select_by_user(window, combo, index);
      return;
    }
  }
}

// While the list is open DLGC_WANTALLKEYS makes the dialog pass on Enter and Escape, which would
// otherwise press its default button or cancel it.
LRESULT dialog_code(const Combo& combo)
{
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (combo.list ? DLGC_WANTALLKEYS : 0);
}

// The edit field of CBS_DROPDOWN hands the combo box its list keys.
LRESULT CALLBACK edit_procedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND window = GetParent(edit);
  Combo* combo = user::record_of<Combo>(window);
  if (!combo || !combo->edit_procedure)
    return DefWindowProcW(edit, message, wParam, lParam);
  WNDPROC procedure = combo->edit_procedure;
  // Keys that on_key declines, such as Left, Right, Home and End, go on to move the caret in the
  // text.
  if (message == WM_KEYDOWN && on_key(window, *combo, UINT(wParam)))
    return 0;
  // The field's own answer is kept and the combo box's wishes are added to it.
  if (message == WM_GETDLGCODE)
    return procedure(edit, message, wParam, lParam) | dialog_code(*combo);
  // Focus going to the combo box itself does not count as leaving, since its WM_SETFOCUS hands the
  // focus straight back to the field.
  if (message == WM_KILLFOCUS && GetFocus() != window)
    close_list(window, *combo);
  return procedure(edit, message, wParam, lParam);
}

void make_edit(HWND window, Combo& combo, HINSTANCE instance)
{
  // The size of 1 by 1 is a placeholder; fit_field, which runs next in WM_CREATE, gives the field
  // its place.
  combo.edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 1, 1, window,
      reinterpret_cast<HMENU>(intptr_t(EDIT_ID)), instance, nullptr);
  if (!combo.edit)
    return;
  // Must be stored before the procedure is replaced: edit_procedure reads it, and without it sends
  // messages to DefWindowProcW.
  combo.edit_procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(combo.edit, GWLP_WNDPROC));
  SetWindowLongPtrW(combo.edit, GWLP_WNDPROC, LONG_PTR(edit_procedure));
}

// CBS_SORT: after the last entry that does not sort after the new one.
size_t sorted_position(const Combo& combo, const std::u16string& text)
{
  // A binary search, so the entries must already be in this order. An equal name goes after those
  // present: "pear" added to "apple", "Pear" gets position 2.
  auto at = std::upper_bound(combo.items.begin(), combo.items.end(), text,
      [](const std::u16string& name, const Item& item) { return lstrcmpiW(name.c_str(), item.text.c_str()) < 0; });
  return size_t(at - combo.items.begin());
}

// `position` must be at most the number of entries; the callers check this.
LRESULT insert(HWND window, Combo& combo, size_t position, LPCWSTR text)
{
  if (!text)
    text = u"";
  combo.items.insert(combo.items.begin() + std::ptrdiff_t(position), Item { text, 0 });
  // Keeps the same entry selected: with 2 selected, an insertion at 1 makes it 3. The cast to int
  // matters, because CB_ERR compared as unsigned would count as larger than any position.
  if (combo.selected >= int(position))
    ++combo.selected;
  repaint(window);
  return LRESULT(position);
}

LRESULT add_string(HWND window, Combo& combo, LPCWSTR text)
{
  bool sorted = GetWindowLongW(window, GWL_STYLE) & CBS_SORT;
  size_t position = sorted ? sorted_position(combo, text ? text : u"") : combo.items.size();
  return insert(window, combo, position, text);
}

LRESULT insert_string(HWND window, Combo& combo, int at, LPCWSTR text)
{
  // -1 means at the end, and so does the number of entries itself; beyond that is an error.
  if (at == -1)
    at = int(combo.items.size());
  if (at < 0 || size_t(at) > combo.items.size())
    return CB_ERR;
  return insert(window, combo, size_t(at), text);
}

// The pointer holds only until entries are added or removed, as that can move them in memory.
Item* item_at(Combo& combo, int at)
{
  return at >= 0 && size_t(at) < combo.items.size() ? &combo.items[size_t(at)] : nullptr;
}

LRESULT delete_string(HWND window, Combo& combo, int at)
{
  if (!item_at(combo, at))
    return CB_ERR;
  combo.items.erase(combo.items.begin() + at);
  // Deleting the selected entry leaves nothing selected and empties the edit field. Deleting one
  // before it shifts the index: 3 becomes 2, and the entry stays selected.
  if (combo.selected == at)
    select(window, combo, CB_ERR);
  else if (combo.selected > at)
    --combo.selected;
  repaint(window);
  return LRESULT(combo.items.size());
}

void reset(HWND window, Combo& combo)
{
  // Closed while the entries still exist, so that no open list is left showing rows that are gone.
  close_list(window, combo);
  combo.items.clear();
  select(window, combo, CB_ERR);
}

LRESULT set_selection(HWND window, Combo& combo, int index)
{
  select(window, combo, index);
  // Answers the index now in force, so CB_ERR both for one out of range and when -1 cleared the
  // selection.
  return combo.selected;
}

// CB_GETLBTEXT carries no buffer size: the caller must provide room for the length that
// CB_GETLBTEXTLEN gives and one unit more for the final null.
LRESULT copy_text(Combo& combo, int index, WCHAR* out)
{
  Item* item = item_at(combo, index);
  if (!item || !out)
    return CB_ERR;
  std::copy(item->text.begin(), item->text.end(), out);
  out[item->text.size()] = 0;
  return LRESULT(item->text.size());
}

// WM_GETTEXT of a drop-down list: the selected entry, cut to the buffer.
LRESULT copy_selected_text(const Combo& combo, size_t capacity, WCHAR* out)
{
  // A capacity of 0 must end here, as capacity - 1 would wrap to a huge count. Otherwise one unit
  // is kept for the null: 8 units into a buffer of 5 copy 4 and return 4.
  if (!out || capacity == 0)
    return 0;
  std::u16string_view text = combo.selected < 0 ? u"" : std::u16string_view(combo.items[size_t(combo.selected)].text);
  size_t count = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), count, out);
  out[count] = 0;
  return LRESULT(count);
}

// CB_FINDSTRING and CB_FINDSTRINGEXACT: after `start` (from the first when it
// is -1 or past the end), wrapping, without regard to case.
LRESULT find_string(const Combo& combo, int start, LPCWSTR text, bool exact)
{
  if (!text || !*text)
    return CB_ERR;
  int count = int(combo.items.size());
  // `start` itself is tried last: with 5 entries, 3 gives the order 4, 0, 1, 2, 3. With no entries
  // the loop does not run, so nothing is divided by 0.
  int before = start < 0 || start >= count ? -1 : start;
  size_t length = std::u16string_view(text).size();
  for (int step = 1; step <= count; ++step) {
    int index = (before + step) % count;
    const std::u16string& item = combo.items[size_t(index)].text;
    // For a prefix the entry is cut to the length of the text before comparing, so "Pe" finds
    // "pear".
    if (exact ? lstrcmpiW(item.c_str(), text) == 0
              : item.size() >= length && lstrcmpiW(item.substr(0, length).c_str(), text) == 0)
      return index;
  }
  return CB_ERR;
}

// The text messages: the field's own text (CBS_DROPDOWN), else the selected
// entry's, which WM_SETTEXT cannot change.
std::optional<LRESULT> handle_text_message(HWND window, Combo& combo, UINT message, WPARAM wParam, LPARAM lParam)
{
  // No value means the message is not one of these, and handle_list_message goes on with it.
  switch (message) {
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH:
  case WM_SETTEXT:
    if (combo.edit)
      return SendMessageW(combo.edit, message, wParam, lParam);
    if (message == WM_SETTEXT)
      return CB_ERR;
    if (message == WM_GETTEXTLENGTH)
      return combo.selected < 0 ? 0 : LRESULT(combo.items[size_t(combo.selected)].text.size());
    return copy_selected_text(combo, size_t(wParam), reinterpret_cast<WCHAR*>(lParam));
  case CB_FINDSTRING:
  case CB_FINDSTRINGEXACT:
    return find_string(combo, int(wParam), reinterpret_cast<LPCWSTR>(lParam), message == CB_FINDSTRINGEXACT);
  case CB_SELECTSTRING: {
    LRESULT found = find_string(combo, int(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
    if (found != CB_ERR)
      select(window, combo, int(found));
    return found;
  }
  case CB_GETEDITSEL:
    return combo.edit ? SendMessageW(combo.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
  case CB_SETEDITSEL:
    if (!combo.edit)
      return CB_ERR;
    // Both positions come packed in lParam, while EM_SETSEL takes them apart. Going through short
    // turns 0xFFFF into -1, which keeps its special meaning there.
    SendMessageW(combo.edit, EM_SETSEL, WPARAM(short(LOWORD(lParam))), LPARAM(short(HIWORD(lParam))));
    return TRUE;
  case CB_LIMITTEXT:
    if (combo.edit)
      SendMessageW(combo.edit, EM_LIMITTEXT, wParam, 0);
    return TRUE;
  default:
    return std::nullopt;
  }
}

LRESULT handle_list_message(HWND window, Combo& combo, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (std::optional<LRESULT> answer = handle_text_message(window, combo, message, wParam, lParam))
    return *answer;
  int index = int(wParam);
  switch (message) {
  case CB_ADDSTRING:
    return add_string(window, combo, reinterpret_cast<LPCWSTR>(lParam));
  case CB_INSERTSTRING:
    return insert_string(window, combo, index, reinterpret_cast<LPCWSTR>(lParam));
  case CB_DELETESTRING:
    return delete_string(window, combo, index);
  case CB_RESETCONTENT:
    reset(window, combo);
    return TRUE;
  case CB_GETCOUNT:
    return LRESULT(combo.items.size());
  case CB_SETCURSEL:
    return set_selection(window, combo, index);
  case CB_GETCURSEL:
    return combo.selected;
  case CB_SETITEMDATA:
    if (Item* item = item_at(combo, index)) {
      item->data = lParam;
      return TRUE;
    }
    return CB_ERR;
  case CB_GETITEMDATA:
    if (Item* item = item_at(combo, index))
      return item->data;
    return CB_ERR;
  case CB_GETLBTEXT:
    return copy_text(combo, index, reinterpret_cast<WCHAR*>(lParam));
  case CB_GETLBTEXTLEN:
    if (Item* item = item_at(combo, index))
      return LRESULT(item->text.size());
    return CB_ERR;
  case CB_SHOWDROPDOWN:
    if (wParam)
      open_list(window, combo, false);
    else
      close_list(window, combo);
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return combo.list ? TRUE : FALSE;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT handle(HWND window, Combo& combo, UINT message, WPARAM wParam, LPARAM lParam)
{
  // What is not a matter of input, focus, font or state goes on to the list messages at the end.
  switch (message) {
  case WM_PAINT:
    paint(window, combo);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
    on_stylus_down(window, combo, user::point_of(lParam));
    return 0;
  case WM_KEYDOWN:
    on_key(window, combo, UINT(wParam));
    return 0;
  case WM_CHAR:
    on_char(window, combo, WCHAR(wParam));
    return 0;
  case WM_SETFOCUS:
    if (combo.edit) {
      SetFocus(combo.edit);
      return 0;
    }
    combo.focused = true;
    repaint(window);
    return 0;
  case WM_KILLFOCUS:
    combo.focused = false;
    // The focus passing to the combo box's own edit field must not close the list.
    if (GetFocus() != combo.edit)
      close_list(window, combo);
    repaint(window);
    return 0;
  case WM_GETDLGCODE:
    return dialog_code(combo);
  case WM_SETFONT:
    combo.font = reinterpret_cast<HFONT>(wParam);
    if (combo.edit)
      SendMessageW(combo.edit, WM_SETFONT, wParam, lParam);
    // The field's height and the edit field's place come from the font, so both are fitted again,
    // whether or not a repaint was asked for.
    fit_field(window, combo);
    if (lParam)
      repaint(window);
    return 0;
  case WM_GETFONT:
    return LRESULT(combo.font);
  case WM_ENABLE:
    // A disabled combo box must not keep its list open, and the edit field, a window of its own,
    // has to be disabled along with it.
    if (!wParam)
      close_list(window, combo);
    if (combo.edit)
      EnableWindow(combo.edit, BOOL(wParam));
    repaint(window);
    return 0;
  case WM_STYLECHANGED:
    repaint(window);
    return 0;
  case WM_COMMAND:
    return 0; // the edit field's notifications
  case WM_DESTROY:
    close_list(window, combo);
    return 0;
  default:
    return handle_list_message(window, combo, message, wParam, lParam);
  }
}

LRESULT CALLBACK combo_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A window of this class made with another record (a dialog naming the
  // class in its template) is left to the default procedure.
  Combo* combo = user::record_of<Combo>(window);
  if (!combo)
    return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // Kept now because fit_field shrinks the window to one line right after, and visible_rows
    // needs the full height later. The edit field is made in between, so that fit_field places it
    // too.
    combo->drop_height = create->cy;
    if (has_edit(window))
      make_edit(window, *combo, create->hInstance);
    fit_field(window, *combo);
    return 0;
  }
  return handle(window, *combo, message, wParam, lParam);
}

}

ControlClass combo_box_class() { return { combo_procedure, user::make_record<Combo> }; }

}
