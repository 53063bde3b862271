// Check boxes, radio buttons, the trackbar, the combo box and the tab
// control as windows: their messages, the stylus and the keys, and what
// they tell their parent.
#include "platform/controls/shapes.h"
#include "tests/platform/controls/control_fixture.h"

#include <string>
#include <vector>

namespace {

class CommonControls : public usertest::ControlTest {
protected:
  HWND control(const WCHAR* class_name, DWORD style, RECT rect = { 10, 10, 110, 30 }, int id = 42,
      const WCHAR* text = u"")
  {
    return make_control(class_name, style, rect, id, text);
  }

  // The parent's notifications: WM_COMMAND codes of a control, or scroll codes.
  std::vector<WORD> commands(int id = 42) { return notifications(id); }

  struct Scroll {
    UINT message;
    WORD code;
    WORD position;
    bool operator==(const Scroll&) const = default;
  };
  std::vector<Scroll> scrolls()
  {
    std::vector<Scroll> found;
    for (const usertest::Logged& entry : usertest::message_log())
      if (entry.hwnd == parent && (entry.message == WM_HSCROLL || entry.message == WM_VSCROLL))
        found.push_back({ entry.message, LOWORD(entry.wparam), HIWORD(entry.wparam) });
    return found;
  }

  static void press(UINT key)
  {
    user::inject_key(key, true);
    user::inject_key(key, false);
    user::dispatch_pending();
  }
};

// ---- check boxes and radio buttons ----

TEST_F(CommonControls, ClicksCheckTheAutomaticKindsOnly)
{
  struct Case {
    DWORD style;
    LRESULT after_one, after_two; // the check after one and after two clicks
  };
  const Case cases[] = {
    { BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED },
    { BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED },
    { BS_RADIOBUTTON, BST_UNCHECKED, BST_UNCHECKED },
    { BS_AUTORADIOBUTTON, BST_CHECKED, BST_CHECKED },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.style);
    HWND button = control(u"Button", test.style);
    tap(20, 20);
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), test.after_one);
    SetFocus(button);
    press(VK_SPACE);
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), test.after_two);
    EXPECT_EQ(commands(), (std::vector<WORD> { BN_CLICKED, BN_CLICKED }));
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON,
        test.style >= BS_RADIOBUTTON ? DLGC_RADIOBUTTON : 0);
    DestroyWindow(button);
    settle();
  }
}

// The stylus leaving the box before it lifts clicks nothing; a disabled box
// does not hear the stylus at all.
TEST_F(CommonControls, NoClickWhenTheStylusLeavesOrTheBoxIsDisabled)
{
  HWND box = control(u"Button", BS_AUTOCHECKBOX);
  stylus(user::StylusAction::Down, 20, 20);
  EXPECT_EQ(SendMessageW(box, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  stylus(user::StylusAction::Move, 200, 200);
  stylus(user::StylusAction::Up, 200, 200);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EnableWindow(box, FALSE);
  tap(20, 20);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(commands().empty());
  EXPECT_FALSE(IsWindowEnabled(box));
}

// BM_SETSTATE on a push button: BM_GETSTATE reports BST_PUSHED and the face
// looks as a press makes it look.
TEST_F(CommonControls, PushButtonSetState)
{
  HWND button = control(u"Button", BS_PUSHBUTTON, { 10, 10, 110, 40 });
  auto face = [&] {
    UpdateWindow(button);
    HDC dc = GetDC(button);
    COLORREF colour = GetPixel(dc, 50, 8);
    ReleaseDC(button, dc);
    return colour;
  };
  COLORREF released = face();
  const std::pair<WPARAM, LRESULT> steps[] = { { TRUE, BST_PUSHED }, { TRUE, BST_PUSHED }, { FALSE, 0 } };
  for (auto [state, reported] : steps) {
    SendMessageW(button, BM_SETSTATE, state, 0);
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), reported);
    EXPECT_EQ(face() != released, state != FALSE);
  }
  stylus(user::StylusAction::Down, 20, 20);
  COLORREF pressed = face();
  stylus(user::StylusAction::Up, 20, 20);
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(face(), pressed);
  EXPECT_EQ(commands(), (std::vector<WORD> { BN_CLICKED }));
}

// BM_GETSTATE: the check, the highlight of BM_SETSTATE and the focus.
TEST_F(CommonControls, ButtonStateBits)
{
  HWND radio = control(u"Button", BS_AUTORADIOBUTTON);
  EXPECT_EQ(SendMessageW(radio, BM_GETSTATE, 0, 0), 0);
  SendMessageW(radio, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessageW(radio, BM_GETSTATE, 0, 0), BST_PUSHED);
  EXPECT_EQ(SendMessageW(radio, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
  SetFocus(radio);
  EXPECT_EQ(SendMessageW(radio, BM_GETSTATE, 0, 0), BST_CHECKED | BST_PUSHED | BST_FOCUS);
  SendMessageW(radio, BM_SETSTATE, FALSE, 0);
  SetFocus(parent);
  EXPECT_EQ(SendMessageW(radio, BM_GETSTATE, 0, 0), BST_CHECKED);
  EXPECT_TRUE(commands().empty());
}

// A group runs from a WS_GROUP control to the next one: a click clears the
// automatic radio buttons of its own group only.
TEST_F(CommonControls, AnAutomaticRadioButtonClearsItsGroup)
{
  HWND first = control(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, { 0, 0, 60, 20 }, 1);
  HWND second = control(u"Button", BS_AUTORADIOBUTTON, { 0, 20, 60, 40 }, 2);
  HWND manual = control(u"Button", BS_RADIOBUTTON, { 0, 40, 60, 60 }, 3);
  HWND label = control(u"Static", WS_GROUP, { 0, 60, 60, 80 }, 4);
  HWND other = control(u"Button", BS_AUTORADIOBUTTON, { 0, 80, 60, 100 }, 5);
  for (HWND radio : { first, manual, other })
    SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
  tap(5, 25);
  EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(manual, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetNextDlgGroupItem(parent, second, FALSE), manual);
  EXPECT_EQ(GetNextDlgGroupItem(parent, manual, FALSE), first); // wraps within the group
  EXPECT_EQ(GetNextDlgGroupItem(parent, first, TRUE), manual);
  EXPECT_EQ(GetNextDlgGroupItem(parent, other, FALSE), label);
}

// A control drawn by its style is told of a new style and draws again.
TEST_F(CommonControls, ANewStyleRedrawsTheControl)
{
  for (const WCHAR* name : { u"Button", u"msctls_trackbar32", u"SysTabControl32", u"ComboBox" }) {
    SCOPED_TRACE(std::string(name, name + 4));
    HWND made = control(name, 0x0003);
    ValidateRect(made, nullptr);
    SetWindowLongW(made, GWL_STYLE, GetWindowLongW(made, GWL_STYLE) | 0x0020);
    RECT update {};
    EXPECT_TRUE(GetUpdateRect(made, &update, FALSE));
    DestroyWindow(made);
  }
}

// ---- the trackbar ----

TEST_F(CommonControls, TheTrackbarsPositionStaysInItsRange)
{
  HWND bar = control(u"msctls_trackbar32", TBS_NOTICKS);
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT position;
  };
  const Case cases[] = {
    { TBM_SETRANGE, TRUE, MAKELONG(0, 100), 0 },
    { TBM_SETPOS, TRUE, 40, 40 },
    { TBM_SETPOS, TRUE, 121, 100 },
    { TBM_SETPOS, TRUE, -3, 0 },
    { TBM_SETPOS, TRUE, 70, 70 },
    { TBM_SETRANGE, TRUE, MAKELONG(10, 50), 50 }, // a new range takes the position in
    { TBM_SETRANGEMIN, TRUE, 60, 50 },            // a minimum above the maximum: the two swap
  };
  for (const Case& test : cases) {
    SendMessageW(bar, test.message, test.wParam, test.lParam);
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), test.position) << std::hex << test.message;
  }
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 50);
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 60);
  EXPECT_TRUE(scrolls().empty()); // the program's own changes are not told
}

// Shapes in boxes as large as a window made from a dialog template may be
// are drawn without their arithmetic overflowing (the sanitizer build
// checks); what shows of them is what falls in the context.
TEST_F(CommonControls, ShapesInHugeBoxes)
{
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT huge { 0, 0, 200000, 191413 };
  for (controls::Pointing pointing : { controls::Pointing::Up, controls::Pointing::Down, controls::Pointing::Left, controls::Pointing::Right })
    controls::fill_triangle(dc, huge, pointing, RGB(0, 0, 0));
  controls::check_mark(dc, huge, RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 8, 8) & 0xFFFFFF, 0u) << "the big triangle covers the corner";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// Lines, pages and the ends by the keys, each told as WM_HSCROLL (WM_VSCROLL
// for TBS_VERT) and ended by TB_ENDTRACK when the key goes up.
TEST_F(CommonControls, TheTrackbarsKeys)
{
  for (DWORD style : { DWORD(0), DWORD(TBS_VERT) }) {
    HWND bar = control(u"msctls_trackbar32", style | WS_TABSTOP, style ? RECT { 10, 10, 30, 210 } : RECT { 10, 10, 210, 30 });
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    SendMessageW(bar, TBM_SETPOS, TRUE, 50);
    SetFocus(bar);
    settle();
    UINT scroll = style ? WM_VSCROLL : WM_HSCROLL;
    // A key that cannot move the thumb (at an end) tells only TB_ENDTRACK.
    constexpr WORD NONE = 0xFFFF;
    struct Step {
      UINT key;
      WORD code;
      LRESULT position;
    };
    const Step steps[] = {
      { VK_RIGHT, TB_LINEDOWN, 51 }, { VK_UP, TB_LINEUP, 50 }, { VK_NEXT, TB_PAGEDOWN, 70 },
      { VK_PRIOR, TB_PAGEUP, 50 }, { VK_END, TB_BOTTOM, 100 }, { VK_DOWN, NONE, 100 }, { VK_NEXT, NONE, 100 },
      { VK_END, NONE, 100 }, { VK_HOME, TB_TOP, 0 }, { VK_LEFT, NONE, 0 }, { VK_PRIOR, NONE, 0 }, { VK_HOME, NONE, 0 },
    };
    for (const Step& step : steps) {
      press(step.key);
      EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), step.position) << step.key;
      std::vector<Scroll> told { { scroll, TB_ENDTRACK, 0 } };
      if (step.code != NONE)
        told.insert(told.begin(), { scroll, step.code, 0 });
      EXPECT_EQ(scrolls(), told) << step.key;
      usertest::message_log().clear();
    }
    EXPECT_EQ(SendMessageW(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    DestroyWindow(bar);
  }
}

// Dragging the thumb: its position while it moves, where it is let go, and
// the end of the drag. A tap beside the thumb moves a page toward it.
TEST_F(CommonControls, TheTrackbarsThumbIsDragged)
{
  HWND bar = control(u"msctls_trackbar32", TBS_TOP | TBS_NOTICKS, { 0, 100, 209, 116 });
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
  SendMessageW(bar, TBM_SETPOS, TRUE, 50);
  // The thumb's centre travels from half its length to the far end less half.
  RECT client {};
  GetClientRect(bar, &client);
  int thumb = std::max(7, int(client.bottom) * 5 / 8) | 1;
  int first = thumb / 2, last = client.right - 1 - thumb / 2;
  int centre = first + 50 * (last - first) / 100;
  stylus(user::StylusAction::Down, centre, 108);
  stylus(user::StylusAction::Move, first + 25 * (last - first) / 100, 108);
  stylus(user::StylusAction::Move, -40, 300); // beyond the end, off the bar
  stylus(user::StylusAction::Up, -40, 300);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(scrolls(), (std::vector<Scroll> { { WM_HSCROLL, TB_THUMBTRACK, 25 }, { WM_HSCROLL, TB_THUMBTRACK, 0 },
                           { WM_HSCROLL, TB_THUMBPOSITION, 0 }, { WM_HSCROLL, TB_ENDTRACK, 0 } }));
  usertest::message_log().clear();
  tap(last, 108);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(scrolls(), (std::vector<Scroll> { { WM_HSCROLL, TB_PAGEDOWN, 0 }, { WM_HSCROLL, TB_ENDTRACK, 0 } }));
}

// ---- the combo box ----

std::vector<std::u16string> entries(HWND combo)
{
  std::vector<std::u16string> texts;
  for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
    WCHAR text[64] {};
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, i, LPARAM(text)), SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
    texts.push_back(text);
  }
  return texts;
}

TEST_F(CommonControls, TheComboBoxsListMessages)
{
  HWND combo = control(u"ComboBox", CBS_DROPDOWNLIST, { 10, 10, 110, 110 });
  struct Case {
    UINT message;
    WPARAM wParam;
    const WCHAR* text;
    LRESULT result;
    LRESULT selection;
  };
  const Case cases[] = {
    { CB_GETCURSEL, 0, nullptr, CB_ERR, CB_ERR },
    { CB_ADDSTRING, 0, u"b", 0, CB_ERR },
    { CB_ADDSTRING, 0, u"a", 1, CB_ERR }, // without CBS_SORT: at the end
    { CB_SETCURSEL, 1, nullptr, 1, 1 },
    { CB_INSERTSTRING, 0, u"first", 0, 2 }, // the selection moves with its entry
    { CB_INSERTSTRING, WPARAM(-1), u"last", 3, 2 },
    { CB_INSERTSTRING, 9, u"beyond", CB_ERR, 2 },
    { CB_SETCURSEL, 4, nullptr, CB_ERR, CB_ERR }, // out of range: no selection
    { CB_SETCURSEL, 3, nullptr, 3, 3 },
    { CB_SETCURSEL, WPARAM(-1), nullptr, CB_ERR, CB_ERR },
    { CB_GETCOUNT, 0, nullptr, 4, CB_ERR },
  };
  for (const Case& test : cases) {
    EXPECT_EQ(SendMessageW(combo, test.message, test.wParam, LPARAM(test.text)), test.result) << std::hex << test.message;
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), test.selection) << std::hex << test.message;
  }
  EXPECT_EQ(entries(combo), (std::vector<std::u16string> { u"first", u"b", u"a", u"last" }));
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 2, 77), TRUE);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), 77);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 4, 1), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 4, 0), CB_ERR);
  WCHAR text[8] {};
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 4, LPARAM(text)), CB_ERR);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(commands().empty()); // the program's own changes are not told
  // The field keeps one line's height; the rest was the list's.
  RECT rect {};
  GetWindowRect(combo, &rect);
  EXPECT_LT(rect.bottom - rect.top, 40);
}

// CBS_SORT: by name without regard to case, an equal name after the others.
TEST_F(CommonControls, TheComboBoxSortsWithoutRegardToCase)
{
  HWND combo = control(u"ComboBox", CBS_DROPDOWN | CBS_SORT, { 10, 10, 110, 110 });
  const struct {
    const WCHAR* text;
    LRESULT position;
  } adds[] = { { u"Button 5", 0 }, { u"alarm", 0 }, { u"button 2", 1 }, { u"Zeta", 3 }, { u"ALARM", 1 } };
  for (const auto& add : adds)
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(add.text)), add.position);
  EXPECT_EQ(entries(combo), (std::vector<std::u16string> { u"alarm", u"ALARM", u"button 2", u"Button 5", u"Zeta" }));
  // CB_INSERTSTRING does not sort.
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, LPARAM(u"zz")), 0);
  // CBS_DROPDOWN's edit field shows the selection.
  SendMessageW(combo, CB_SETCURSEL, 3, 0);
  HWND edit = GetWindow(combo, GW_CHILD);
  WCHAR text[32] {};
  GetWindowTextW(edit, text, 32);
  EXPECT_EQ(std::u16string(text), u"button 2");
}

// The list opens under a tap, follows the stylus and closes on a choice
// (CBN_SELCHANGE) or on a tap elsewhere (nothing chosen).
TEST_F(CommonControls, TheDropDownListChoosesOrCloses)
{
  HWND combo = control(u"ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, { 10, 10, 110, 210 });
  for (const WCHAR* text : { u"1", u"2", u"3", u"4", u"5" })
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(text));
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  RECT field {};
  GetWindowRect(combo, &field);
  tap(20, field.top + 5);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = GetCapture();
  RECT listRect {};
  GetWindowRect(list, &listRect);
  EXPECT_EQ(listRect.top, field.bottom);
  EXPECT_EQ(listRect.left, field.left);
  int row = (listRect.bottom - listRect.top - 2) / 5;
  // Down on "2", dragged to "4", lifted there.
  stylus(user::StylusAction::Down, 30, listRect.top + 1 + row + row / 2);
  stylus(user::StylusAction::Move, 30, listRect.top + 1 + 3 * row + row / 2);
  stylus(user::StylusAction::Up, 30, listRect.top + 1 + 3 * row + row / 2);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(commands(), (std::vector<WORD> { CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE }));
  usertest::message_log().clear();
  // Opened again and closed by a tap elsewhere.
  tap(20, field.top + 5);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  tap(200, 300);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(commands(), (std::vector<WORD> { CBN_DROPDOWN, CBN_CLOSEUP }));
  usertest::message_log().clear();
  // Up and Down move the selection, each a change.
  SetFocus(combo);
  press(VK_DOWN);
  press(VK_DOWN);
  press(VK_DOWN); // already the last
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  press(VK_UP);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(commands(), (std::vector<WORD> { CBN_SELCHANGE, CBN_SELCHANGE }));
  // A disabled box does not open.
  EnableWindow(combo, FALSE);
  tap(20, field.top + 5);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

// Where the screen ends below the field, the list opens above it.
TEST_F(CommonControls, TheListOpensAboveNearTheScreensBottom)
{
  HWND combo = control(u"ComboBox", CBS_DROPDOWNLIST, { 10, 290, 110, 390 });
  for (const WCHAR* text : { u"1", u"2", u"3" })
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(text));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT field {}, list {};
  GetWindowRect(combo, &field);
  GetWindowRect(GetCapture(), &list);
  EXPECT_EQ(list.bottom, field.top);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(GetCapture(), HWND(nullptr));
}

// ---- the tab control ----

TEST_F(CommonControls, TheTabControlsTabs)
{
  HWND tabs = control(u"SysTabControl32", 0, { 0, 280, 240, 300 });
  for (const WCHAR* label : { u"Lens", u"Control" }) {
    TCITEMW item {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(label);
    SendMessageW(tabs, TCM_INSERTITEMW, 9, LPARAM(&item));
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  RECT second {};
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, LPARAM(&second)));
  tap(second.left + 3, 280 + second.top + 3);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  std::vector<UINT> codes;
  for (const usertest::Logged& entry : usertest::message_log())
    if (entry.hwnd == parent && entry.message == WM_NOTIFY)
      codes.push_back(reinterpret_cast<const NMHDR*>(entry.lparam) ? 0 : 1);
  EXPECT_EQ(codes.size(), 2u); // TCN_SELCHANGING, then TCN_SELCHANGE
  WCHAR text[16] {};
  TCITEMW item {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, LPARAM(&item)));
  EXPECT_EQ(std::u16string(text), u"Control");
  // With TCS_BOTTOM the tabs hang from the control's top edge.
  RECT top_tab {};
  SendMessageW(tabs, TCM_GETITEMRECT, 0, LPARAM(&top_tab));
  SetWindowLongW(tabs, GWL_STYLE, GetWindowLongW(tabs, GWL_STYLE) | TCS_BOTTOM);
  RECT bottom_tab {};
  SendMessageW(tabs, TCM_GETITEMRECT, 0, LPARAM(&bottom_tab));
  EXPECT_GT(top_tab.top, 0);
  EXPECT_EQ(bottom_tab.top, 0);
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 5, 0), -1);
}

}

namespace {

// A press whose capture another window takes ends there: nothing is told
// when the stylus lifts, even over the control, and the control no longer
// looks pressed. The trackbar ends its drag with TB_ENDTRACK alone; an open
// list closes.
TEST_F(CommonControls, ACaptureTakenAwayEndsThePress)
{
  struct Case {
    const char* name;
    const WCHAR* class_name;
    DWORD style;
    std::vector<WORD> commands; // told between the press and the lift
    std::vector<Scroll> scrolls;
  };
  const Case cases[] = {
    { "push button", u"Button", BS_PUSHBUTTON, {}, {} },
    { "check box", u"Button", BS_AUTOCHECKBOX, {}, {} },
    { "radio button", u"Button", BS_AUTORADIOBUTTON, {}, {} },
    { "trackbar", u"msctls_trackbar32", TBS_NOTICKS, {}, { { WM_HSCROLL, TB_ENDTRACK, 0 } } },
    { "drop-down list", u"ComboBox", CBS_DROPDOWNLIST, { CBN_DROPDOWN, CBN_CLOSEUP }, {} },
  };
  HWND other = control(u"Button", BS_PUSHBUTTON, { 200, 290, 230, 310 }, 7);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HWND made = control(test.class_name, test.style, { 10, 10, 110, 30 });
    if (test.class_name == std::u16string(u"msctls_trackbar32"))
      SendMessageW(made, TBM_SETRANGE, TRUE, MAKELONG(0, 100)); // the thumb at the left end, under (12, 20)
    usertest::message_log().clear();
    stylus(user::StylusAction::Down, 12, 20);
    EXPECT_NE(GetCapture(), nullptr);
    SetCapture(other);
    user::dispatch_pending();
    EXPECT_EQ(commands(), test.commands);
    EXPECT_EQ(scrolls(), test.scrolls);
    usertest::message_log().clear();
    // The lift reaches the control itself: it still tells nothing.
    SendMessageW(made, WM_LBUTTONUP, 0, MAKELPARAM(2, 10));
    stylus(user::StylusAction::Up, 12, 20);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(scrolls().empty());
    EXPECT_EQ(SendMessageW(made, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    EXPECT_EQ(SendMessageW(made, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(SendMessageW(made, CB_GETDROPPEDSTATE, 0, 0));
    ReleaseCapture();
    DestroyWindow(made);
    settle();
  }
}

// Disabled while pressed (WM_ENABLE, whether or not the focus moves), a
// button lets the press go unclicked.
TEST_F(CommonControls, DisablingAPressedButtonEndsThePress)
{
  for (DWORD style : { DWORD(BS_PUSHBUTTON), DWORD(BS_AUTOCHECKBOX) }) {
    SCOPED_TRACE(style);
    HWND button = control(u"Button", style);
    stylus(user::StylusAction::Down, 20, 20);
    ASSERT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    SendMessageW(button, WM_ENABLE, FALSE, 0);
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    EXPECT_NE(GetCapture(), button);
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    stylus(user::StylusAction::Up, 20, 20);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    DestroyWindow(button);
    settle();
  }
}

}

namespace {

const WCHAR* const FRUIT[] = { u"apple", u"Banana", u"banjo", u"cherry", u"date", u"apricot" };

// The text and search messages of both kinds of combo box, step by step.
TEST_F(CommonControls, TheComboBoxsTextAndSearchMessages)
{
  constexpr LRESULT SAME = 0x7FFF; // the result of the drop-down list, for the drop-down too
  struct Step {
    UINT message;
    WPARAM wParam;
    const WCHAR* text;
    LRESULT list, dropdown; // the result for each kind
    int selection;
    const char16_t* list_text; // WM_GETTEXT afterwards, of the drop-down list (of the field: see below)
  };
  const Step steps[] = {
    { WM_SETTEXT, 0, u"banjo", CB_ERR, TRUE, CB_ERR, u"" },
    { CB_SETCURSEL, 1, nullptr, 1, SAME, 1, u"Banana" },
    { CB_FINDSTRING, WPARAM(-1), u"ban", 1, SAME, 1, u"Banana" },
    { CB_FINDSTRING, 1, u"ban", 2, SAME, 1, u"Banana" },
    { CB_FINDSTRING, 2, u"BAN", 1, SAME, 1, u"Banana" }, // wraps, whatever the case
    { CB_FINDSTRING, 5, u"ap", 0, SAME, 1, u"Banana" },
    { CB_FINDSTRING, WPARAM(-1), u"x", CB_ERR, SAME, 1, u"Banana" },
    { CB_FINDSTRING, WPARAM(-1), u"", CB_ERR, SAME, 1, u"Banana" },
    { CB_FINDSTRINGEXACT, WPARAM(-1), u"BANJO", 2, SAME, 1, u"Banana" },
    { CB_FINDSTRINGEXACT, WPARAM(-1), u"ban", CB_ERR, SAME, 1, u"Banana" },
    { CB_FINDSTRINGEXACT, 2, u"banjo", 2, SAME, 1, u"Banana" },
    { CB_FINDSTRINGEXACT, 10, u"apple", 0, SAME, 1, u"Banana" },
    { CB_SELECTSTRING, WPARAM(-1), u"ch", 3, SAME, 3, u"cherry" },
    { CB_SELECTSTRING, WPARAM(-1), u"q", CB_ERR, SAME, 3, u"cherry" },
    { CB_SETEDITSEL, 0, nullptr, CB_ERR, TRUE, 3, u"cherry" },
    { CB_GETEDITSEL, 0, nullptr, CB_ERR, MAKELONG(1, 3), 3, u"cherry" },
    { CB_LIMITTEXT, 3, nullptr, TRUE, TRUE, 3, u"cherry" },
  };
  for (DWORD kind : { DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN) }) {
    SCOPED_TRACE(kind);
    HWND combo = control(u"ComboBox", kind, { 10, 10, 110, 150 });
    for (const WCHAR* item : FRUIT)
      SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(item));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.message);
      LPARAM lParam = step.message == CB_SETEDITSEL ? MAKELPARAM(1, 3) : LPARAM(step.text);
      LRESULT expected = kind == CBS_DROPDOWN && step.dropdown != SAME ? step.dropdown : step.list;
      EXPECT_EQ(SendMessageW(combo, step.message, step.wParam, lParam), expected);
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), step.selection);
      WCHAR text[32] {};
      LRESULT length = SendMessageW(combo, WM_GETTEXT, 32, LPARAM(text));
      // The field keeps what WM_SETTEXT put there until a selection replaces it.
      std::u16string field = step.selection < 0 && kind == CBS_DROPDOWN ? u"banjo" : step.list_text;
      EXPECT_EQ(std::u16string(text), field);
      EXPECT_EQ(length, LRESULT(field.size()));
      EXPECT_EQ(SendMessageW(combo, WM_GETTEXTLENGTH, 0, 0), LRESULT(field.size()));
    }
    EXPECT_EQ(SendMessageW(combo, WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTCHARS),
        DLGC_WANTARROWS | DLGC_WANTCHARS);
    DestroyWindow(combo);
    settle();
  }
  HWND tabs = control(u"SysTabControl32", 0);
  EXPECT_EQ(SendMessageW(tabs, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// The keys of a closed box, and of its open list: each change of the
// selection is told at once with CBN_SELCHANGE; a field of its own keeps
// Left, Right, Home and End; letters select by their first letter.
TEST_F(CommonControls, TheComboBoxsKeysSelectAtOnce)
{
  struct Step {
    UINT message;
    WPARAM key;
    int list, dropdown; // the selection afterwards
  };
  const Step steps[] = {
    { WM_KEYDOWN, VK_DOWN, 4, 4 }, { WM_KEYDOWN, VK_UP, 3, 3 }, { WM_KEYDOWN, VK_RIGHT, 4, 3 },
    { WM_KEYDOWN, VK_LEFT, 3, 3 }, { WM_KEYDOWN, VK_END, 5, 3 }, { WM_KEYDOWN, VK_HOME, 0, 3 },
    { WM_KEYDOWN, VK_HOME, 0, 3 }, { WM_KEYDOWN, VK_NEXT, 5, 5 }, { WM_KEYDOWN, VK_PRIOR, 0, 0 },
    { WM_CHAR, 'b', 1, 0 }, { WM_CHAR, 'a', 5, 0 }, { WM_CHAR, 'C', 3, 0 },
    { WM_KEYDOWN, VK_F4, 3, 0 }, // opens the list
    { WM_KEYDOWN, VK_DOWN, 4, 1 }, { WM_KEYDOWN, VK_DOWN, 5, 2 }, { WM_KEYDOWN, VK_RETURN, 5, 2 },
  };
  for (DWORD kind : { DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN) }) {
    SCOPED_TRACE(kind);
    HWND combo = control(u"ComboBox", kind, { 10, 10, 110, 250 });
    for (const WCHAR* item : FRUIT)
      SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(item));
    SendMessageW(combo, CB_SETCURSEL, 3, 0);
    HWND target = kind == CBS_DROPDOWN ? GetWindow(combo, GW_CHILD) : combo;
    SetFocus(target);
    settle();
    int before = 3;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.key);
      if (kind == CBS_DROPDOWN && step.message == WM_CHAR)
        continue; // typed into the field
      SendMessageW(target, step.message, step.key, 0);
      int after = kind == CBS_DROPDOWN ? step.dropdown : step.list;
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), after);
      std::vector<WORD> told = commands();
      std::erase_if(told, [](WORD code) { return code != CBN_SELCHANGE; });
      EXPECT_EQ(told.size(), after != before && step.key != VK_F4 ? 1u : 0u);
      before = after;
      usertest::message_log().clear();
    }
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    DestroyWindow(combo);
    settle();
  }
}

}
