// A dialog taller than its window scrolls: the bar at the right edge, taps
// above and below its thumb, a drag of the thumb, Tab bringing the focus
// into view, and a dialog that fits (or comes to fit) left as it was.
#include "platform/shell/dialog_scroll.h"
#include "platform/user/dialog_template.h"
#include "platform/user/input.h"
#include "tests/support/program_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int WIDTH = 120;
constexpr int BUTTONS = 5;
constexpr int BUTTON_TOP[BUTTONS] = { 10, 70, 130, 190, 250 }; // 20 pixels high: content 270 + the margin 4
constexpr int FIRST_ID = 100;

INT_PTR CALLBACK quiet_procedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class DialogScroll : public testing::Test {
protected:
  void SetUp() override
  {
    testenv::freshDevice();
    user::DialogTemplate form;
    form.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    form.has_font = true;
    form.point_size = 8;
    form.font_face = u"System";
    for (int i = 0; i < BUTTONS; ++i) {
      user::DialogItem button;
      button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
      button.id = DWORD(FIRST_ID + i);
      button.class_name.text = u"BUTTON";
      button.title.text = u"B";
      form.items.push_back(button);
    }
    bytes = user::write_dialog_template(form);
    dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
        quiet_procedure, 0);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < BUTTONS; ++i)
      MoveWindow(GetDlgItem(dialog, FIRST_ID + i), 10, BUTTON_TOP[i], 60, 20, TRUE);
  }
  void TearDown() override { DestroyWindow(dialog); }

  void size_to(int height)
  {
    MoveWindow(dialog, 0, 30, WIDTH, height, TRUE);
    shell::fit_dialog_scrolling(dialog);
    testenv::pumpMessages();
  }
  // The controls' tops in the dialog's client coordinates.
  std::vector<int> tops() const
  {
    std::vector<int> found;
    for (int i = 0; i < BUTTONS; ++i) {
      RECT rect {};
      GetWindowRect(GetDlgItem(dialog, FIRST_ID + i), &rect);
      found.push_back(int(rect.top) - 30);
    }
    return found;
  }
  std::vector<int> scrolled_by(int offset) const
  {
    std::vector<int> expected;
    for (int top : BUTTON_TOP)
      expected.push_back(top - offset);
    return expected;
  }
  void tap_bar(int y) { drag_bar(y, y); }
  void drag_bar(int from, int to)
  {
    user::inject_stylus(user::StylusAction::Down, WIDTH - 4, 30 + from);
    user::inject_stylus(user::StylusAction::Move, WIDTH - 4, 30 + to);
    user::inject_stylus(user::StylusAction::Up, WIDTH - 4, 30 + to);
    testenv::pumpMessages();
  }
  void press(UINT key)
  {
    MSG message { GetFocus(), WM_KEYDOWN, key, 0, 0, {} };
    IsDialogMessageW(dialog, &message);
    testenv::pumpMessages();
  }
  void tab(bool backwards = false)
  {
    if (backwards) {
      user::inject_key(VK_SHIFT, true);
      testenv::pumpMessages();
    }
    MSG key { GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {} };
    IsDialogMessageW(dialog, &key);
    if (backwards)
      user::inject_key(VK_SHIFT, false);
    testenv::pumpMessages();
  }

  std::vector<uint8_t> bytes;
  HWND dialog { nullptr };
};

// Even with its lowest control on the last row.
TEST_F(DialogScroll, ADialogThatFitsIsLeftAsItIs)
{
  size_to(270);
  EXPECT_EQ(GetDlgItem(dialog, shell::DIALOG_SCROLL_BAR_ID), nullptr);
  EXPECT_EQ(tops(), scrolled_by(0));
}

// Content 274 in a view of 100: the bar fills the right edge; a tap below
// the thumb moves a page of 84, up to the end (174); a tap above goes back.
TEST_F(DialogScroll, TapsBesideTheThumbMoveAPage)
{
  size_to(100);
  HWND bar = GetDlgItem(dialog, shell::DIALOG_SCROLL_BAR_ID);
  ASSERT_NE(bar, nullptr);
  RECT rect {};
  GetWindowRect(bar, &rect);
  EXPECT_EQ(rect.right, WIDTH);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.bottom, 130);
  EXPECT_EQ(tops(), scrolled_by(0));
  tap_bar(99);
  EXPECT_EQ(tops(), scrolled_by(84));
  tap_bar(99);
  tap_bar(99);
  EXPECT_EQ(tops(), scrolled_by(174));
  tap_bar(2);
  EXPECT_EQ(tops(), scrolled_by(90));
}

TEST_F(DialogScroll, DraggingTheThumbScrollsWithIt)
{
  size_to(100);
  drag_bar(5, 300); // the thumb is 36 of 100: all the way down
  EXPECT_EQ(tops(), scrolled_by(174));
  drag_bar(80, 80 - 32); // half of the 64 pixels the thumb travels
  EXPECT_EQ(tops(), scrolled_by(87));
}

// Tab to a control below the edge scrolls just enough to show it and the
// margin; Shift+Tab, or an arrow key, to one above the edge brings it down
// again.
TEST_F(DialogScroll, TheFocusComesIntoView)
{
  size_to(100);
  SetFocus(GetDlgItem(dialog, FIRST_ID));
  tab();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FIRST_ID + 1));
  EXPECT_EQ(tops(), scrolled_by(0));
  tab();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FIRST_ID + 2));
  EXPECT_EQ(tops(), scrolled_by(150 + 4 - 100));
  tab();
  tab();
  EXPECT_EQ(tops(), scrolled_by(174));
  tab(true);
  tab(true);
  tab(true);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FIRST_ID + 1));
  EXPECT_EQ(tops(), scrolled_by(70 - 4));
  // The arrows go round the buttons' group, never to the bar.
  SetFocus(GetDlgItem(dialog, FIRST_ID + 4));
  EXPECT_EQ(tops(), scrolled_by(174));
  press(VK_DOWN);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FIRST_ID));
  EXPECT_EQ(tops(), scrolled_by(6));
}

// Made taller, the dialog loses the bar and its controls are back in place;
// made shorter while scrolled to the end, it stays at the new end.
TEST_F(DialogScroll, AResizeKeepsTheOffsetInRange)
{
  size_to(100);
  tap_bar(99);
  size_to(300);
  EXPECT_EQ(GetDlgItem(dialog, shell::DIALOG_SCROLL_BAR_ID), nullptr);
  EXPECT_EQ(tops(), scrolled_by(0));
  size_to(100);
  drag_bar(5, 300);
  size_to(200);
  EXPECT_EQ(tops(), scrolled_by(74));
}

}
