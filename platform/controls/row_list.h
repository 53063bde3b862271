// A list window of rows, one procedure for every list the platform shows:
// the combo box's drop-down, the pop-up menu, the Start menu and the save
// dialog's files. The list keeps the rows' places, the highlighted row, the
// first row shown, the stylus's press and, for a drop-down, the capture; a
// small table of functions gives what differs (how many rows, how tall,
// how each is drawn, what a tap on one does).
#pragma once

#include "platform/user/message_decode.h"
#include "platform/win32/gdi.h"
#include "platform/user/window_record.h"

#include <memory>

namespace controls {

// The frame around the rows.
constexpr int ROW_LIST_FRAME = 1;

// What differs between the lists. Each function is given the list's owner:
// the window named when the list was made, else the list's parent.
struct RowListTable {
  int (*count)(HWND owner);
  int (*row_height)(HWND owner, int row);
  bool (*selectable)(HWND owner, int row); // null: every row
  HFONT (*font)(HWND owner);               // null: the system's
  void (*paint_row)(HWND owner, HDC dc, int row, const RECT& rect, bool hot);
  // A tap on a row, or Enter (-1 without a highlighted row). The function
  // may destroy the list.
  void (*chosen)(HWND owner, int row);
  // A drop-down sent away: a tap outside, Escape, WM_CLOSE or its capture
  // taken. The function closes the list.
  void (*dismissed)(HWND owner);
};

struct RowListBehaviour {
  // A pop-up that holds the capture while it is open and is dismissed by a
  // tap outside it or when another window takes the capture. Otherwise a
  // child whose rows take no highlight: a tap chooses, a drag scrolls.
  bool drop_down { true };
  // The tap outside dismisses once lifted, so that its lift reaches nothing.
  bool outside_dismisses_on_lift { false };
  // A lift off the rows (after a press in the list) dismisses; else it only
  // leaves no row highlighted.
  bool lift_off_rows_dismisses { true };
  // The stylus sliding off the rows keeps the last row highlighted.
  bool keep_hot_off_rows { false };
};

// A row of text, drawn with the highlight's colours when hot.
struct TextRow {
  const WCHAR* text;
  int length { -1 };
  int left { 0 };  // the text's margins inside the row
  int right { 0 };
  bool grayed { false };
  UINT format { DT_NOPREFIX };
};
void paint_text_row(HDC dc, const RECT& rect, bool hot, const TextRow& row);

// A class of row lists; a class whose windows are made from a template
// names a maker of a record from make_row_list_record.
void register_row_list_class(const WCHAR* name, user::RecordMaker make_record = nullptr);
std::unique_ptr<user::WindowRecord> make_row_list_record(
    const RowListTable& table, RowListBehaviour behaviour, HWND owner = nullptr);

// A drop-down of a registered class: a topmost window that takes no
// activation, hidden until dropped.
HWND create_drop_down(const WCHAR* class_name, const RowListTable& table, RowListBehaviour behaviour, HWND owner,
    RECT place);
// Shows it and gives it the capture; `opening_press`: the stylus is still
// down from the tap that opened it, and lifting on a row chooses that row.
void drop_down(HWND list, bool opening_press);
// Releases its capture and destroys it.
void close_drop_down(HWND list);

// The stylus at a point of the list's client area (the pop-up menu's loop
// hands it what it takes from the queue).
void row_list_stylus(HWND list, user::Stylus stylus, POINT point);
// Up and Down move the highlight over the selectable rows, wrapping;
// Enter chooses the highlighted row, Escape dismisses. False for other keys.
bool row_list_key(HWND list, UINT key);

int row_list_hot(HWND list);
void row_list_set_hot(HWND list, int row);
// Scrolls so that the row is wholly shown.
void row_list_show(HWND list, int row);
// Scrolls to a first row, kept where the last rows still fill the list.
void row_list_scroll_to(HWND list, int row);
int row_list_top(HWND list);
// A row's rectangle in the list's client coordinates ({} for none).
RECT row_list_row_rect(HWND list, int row);
// The selectable row under a point, or -1.
int row_list_row_at(HWND list, POINT point);

}
