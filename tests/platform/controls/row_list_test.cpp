// The row list window that the combo box's drop-down, the pop-up menu, the
// Start menu and the save dialog's files are made of: what the stylus and a
// capture taken away do to it, and its scrolling when the rows overflow.
#include "tests/platform/controls/control_fixture.h"

#include "platform/controls/menu.h"
#include "platform/controls/row_list.h"
#include "platform/shell/start_menu.h"

#include <string>
#include <vector>

namespace {

using controls::RowListBehaviour;

// The rows of the lists made here, and what the lists told.
struct TestRows {
  std::vector<int> heights;
  std::vector<std::string> told;
  HWND drop_down { nullptr };
};

TestRows& rows()
{
  static TestRows state;
  return state;
}

void close_drop_down()
{
  if (HWND list = std::exchange(rows().drop_down, nullptr))
    controls::close_drop_down(list);
}

const controls::RowListTable TEST_TABLE {
  [](HWND) { return int(rows().heights.size()); },
  [](HWND, int row) { return rows().heights[size_t(row)]; },
  nullptr,
  nullptr,
  [](HWND, HDC, int, const RECT&, bool) {},
  [](HWND, int row) {
    rows().told.push_back("chosen " + std::to_string(row));
    close_drop_down();
  },
  [](HWND) {
    rows().told.push_back("dismissed");
    close_drop_down();
  },
};

std::unique_ptr<user::WindowRecord> make_child_rows() { return controls::make_row_list_record(TEST_TABLE, { .drop_down = false }); }

class RowList : public usertest::ControlTest {
protected:
  void SetUp() override
  {
    ControlTest::SetUp();
    rows() = TestRows {};
    controls::register_row_list_class(u"TestChildRows", make_child_rows);
  }
  void TearDown() override
  {
    close_drop_down();
    ControlTest::TearDown();
  }

  // Three rows of 20 at (50, 50) on the screen, dropped.
  HWND drop(RowListBehaviour behaviour, bool opening_press)
  {
    rows().heights = { 20, 20, 20 };
    rows().drop_down = controls::create_drop_down(u"TestDropRows", TEST_TABLE, behaviour, parent, { 50, 50, 150, 112 });
    controls::drop_down(rows().drop_down, opening_press);
    return rows().drop_down;
  }
  // The middle of a row of `drop`'s list on the screen.
  static POINT on_row(int row) { return { 100, 51 + 20 * row + 10 }; }
};

// The three drop-downs' rules: the combo box's list keeps its highlight off
// the rows; the pop-up menu is dismissed by a tap outside only once it is
// lifted, and stays open when lifted off its rows; the Start menu's list
// follows no press that began before it opened.
TEST_F(RowList, TheStylusChoosesOrDismissesAsEachDropDownSays)
{
  const RowListBehaviour combo { .keep_hot_off_rows = true };
  const RowListBehaviour menu { .outside_dismisses_on_lift = true, .lift_off_rows_dismisses = false };
  const RowListBehaviour start {};
  const POINT outside { 10, 10 }, frame { 100, 51 + 60 }, row0 = on_row(0), row2 = on_row(2);
  struct Case {
    const char* name;
    RowListBehaviour behaviour;
    bool opening_press; // the stylus is down when the list drops
    std::vector<POINT> path; // a press (unless opening), slides, the lift
    std::vector<std::string> told_before_lift, told;
    int hot; // after the lift, when the list is still open
  };
  const Case cases[] = {
    { "combo: a tap outside", combo, false, { outside, outside }, { "dismissed" }, { "dismissed" }, 0 },
    { "menu: a tap outside", menu, false, { outside, outside }, {}, { "dismissed" }, 0 },
    { "start: a tap outside", start, false, { outside, outside }, { "dismissed" }, { "dismissed" }, 0 },
    { "combo: slid onto a row", combo, false, { row0, row2, row2 }, {}, { "chosen 2" }, 0 },
    { "menu: slid onto a row", menu, false, { row0, row2, row2 }, {}, { "chosen 2" }, 0 },
    { "combo: slid off the rows", combo, false, { row0, frame, frame }, {}, { "dismissed" }, 0 },
    { "menu: slid off the rows", menu, false, { row0, outside, outside }, {}, {}, -1 },
    { "start: slid off the rows", start, false, { row0, outside, outside }, {}, { "dismissed" }, 0 },
    { "combo: the opening press lifted on a row", combo, true, { row2, row2 }, {}, { "chosen 2" }, 0 },
    { "combo: the opening press lifted off the rows", combo, true, { row2, frame }, {}, {}, 2 },
    { "menu: the opening press lifted off the rows", menu, true, { row2, frame }, {}, {}, -1 },
    { "start: a lift with no press of its own", start, false, { row2 }, {}, {}, -1 },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    rows().told.clear();
    std::vector<POINT> path = test.path;
    if (test.opening_press || path.size() == 1)
      stylus(user::StylusAction::Down, 200, 200); // on the parent, before the list
    HWND list = drop(test.behaviour, test.opening_press);
    if (!test.opening_press && path.size() > 1) {
      stylus(user::StylusAction::Down, path.front().x, path.front().y);
      path.erase(path.begin());
    }
    for (size_t i = 0; i + 1 < path.size(); ++i)
      stylus(user::StylusAction::Move, path[i].x, path[i].y);
    EXPECT_EQ(rows().told, test.told_before_lift);
    stylus(user::StylusAction::Up, path.back().x, path.back().y);
    EXPECT_EQ(rows().told, test.told);
    if (rows().drop_down) {
      EXPECT_EQ(controls::row_list_hot(list), test.hot);
      EXPECT_EQ(GetCapture(), list) << "open, it keeps the capture";
    }
    close_drop_down();
    settle();
  }
}

// Sent to the taker: it takes the capture.
constexpr UINT TAKE_CAPTURE = WM_USER + 100;

LRESULT CALLBACK capture_taker(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == TAKE_CAPTURE)
    SetCapture(window);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A menu of two commands, 1 and 2, as a MENU resource holds it.
HMENU two_commands()
{
  const WORD bytes[] = { 0, 0, 0, 1, u'O', u'n', u'e', 0, MF_END, 2, u'T', u'w', u'o', 0 };
  return *controls::menu_from_template(reinterpret_cast<const uint8_t*>(bytes), sizeof(bytes));
}

// Another window taking the capture ends each list: the Start menu and the
// pop-up menu close (the combo box's list is shown doing so with the
// buttons' presses), and the file list's press chooses nothing when lifted.
TEST_F(RowList, ACaptureTakenAwayEndsEachList)
{
  WNDCLASSW description {};
  description.lpfnWndProc = capture_taker;
  description.lpszClassName = u"CaptureTaker";
  RegisterClassW(&description);
  HWND taker = CreateWindowExW(0, u"CaptureTaker", u"", WS_CHILD | WS_VISIBLE, 200, 290, 30, 20, parent, nullptr,
      nullptr, nullptr);

  shell::open_start_menu();
  ASSERT_NE(shell::start_menu_window(), nullptr);
  SendMessageW(taker, TAKE_CAPTURE, 0, 0);
  EXPECT_EQ(shell::start_menu_window(), nullptr) << "the Start menu";
  ReleaseCapture();

  // The capture goes while the menu's loop runs; the keys after it would
  // choose command 1 in a menu still open.
  HMENU menu = two_commands();
  PostMessageW(taker, TAKE_CAPTURE, 0, 0);
  PostMessageW(parent, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(parent, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, parent, nullptr), 0) << "the pop-up menu";
  EXPECT_EQ(FindWindowW(u"MenuPopup", nullptr), nullptr);
  DestroyMenu(menu);
  ReleaseCapture();
  settle();

  rows().heights = { 20, 20, 20 };
  HWND files = make_control(u"TestChildRows", 0, { 10, 10, 110, 72 }, 5, u"");
  stylus(user::StylusAction::Down, 60, 31);
  EXPECT_EQ(GetCapture(), files);
  SendMessageW(taker, TAKE_CAPTURE, 0, 0);
  SendMessageW(files, WM_LBUTTONUP, 0, MAKELPARAM(50, 21));
  EXPECT_TRUE(rows().told.empty()) << "the file list";
  stylus(user::StylusAction::Up, 60, 31);
  EXPECT_TRUE(rows().told.empty());
}

// Rows of uneven heights in a list that shows a few: a row is shown whole,
// the first row stays where the last rows still fill the list, taps find
// the row shown under them, and a drag scrolls by whole rows without
// choosing.
TEST_F(RowList, ScrollsWhenTheRowsOverflow)
{
  rows().heights = { 10, 30, 20, 20, 10, 30, 20 };
  // 60 pixels inside the frame.
  HWND list = make_control(u"TestChildRows", 0, { 0, 0, 100, 62 }, 5, u"");
  struct Step {
    int show_or_scroll; // >= 0: shown; < 0: scrolled to -1 - value
    int top;
  };
  const Step steps[] = { { 2, 0 }, { 3, 2 }, { 6, 4 }, { 0, 0 }, { -1 - 9, 4 }, { -1 - 2, 2 }, { 1, 1 }, { 5, 3 } };
  for (const Step& step : steps) {
    if (step.show_or_scroll >= 0)
      controls::row_list_show(list, step.show_or_scroll);
    else
      controls::row_list_scroll_to(list, -1 - step.show_or_scroll);
    EXPECT_EQ(controls::row_list_top(list), step.top) << step.show_or_scroll;
  }
  // From row 3: rows 3, 4 and 5 are shown, 6 is past the frame.
  EXPECT_EQ(controls::row_list_row_at(list, { 50, 1 }), 3);
  EXPECT_EQ(controls::row_list_row_at(list, { 50, 25 }), 4);
  EXPECT_EQ(controls::row_list_row_at(list, { 50, 59 }), 5);
  EXPECT_EQ(controls::row_list_row_at(list, { 50, 61 }), -1);
  EXPECT_EQ(controls::row_list_row_at(list, { 0, 25 }), -1) << "the frame";
  RECT five = controls::row_list_row_rect(list, 5);
  EXPECT_EQ(five.top, 31);
  EXPECT_EQ(five.bottom, 61);

  tap(50, 25);
  EXPECT_EQ(rows().told, std::vector<std::string> { "chosen 4" });
  rows().told.clear();
  stylus(user::StylusAction::Down, 50, 28);
  stylus(user::StylusAction::Move, 50, 50); // down by two rows of the first row's height: back to row 1
  stylus(user::StylusAction::Up, 50, 50);
  EXPECT_EQ(controls::row_list_top(list), 1);
  EXPECT_TRUE(rows().told.empty()) << "a drag chooses nothing";
}

}
