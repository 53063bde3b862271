// The controls as windows: typing into an edit control, selecting with the
// stylus, scrolling, and pressing buttons, each through its messages.
#include "platform/gdi/stats.h"
#include "tests/platform/controls/control_fixture.h"
#include "tests/support/program_env.h"

#include <algorithm>
#include <climits>

#include <string>

namespace {

class ControlsTest : public usertest::ControlTest {
protected:
  HWND control(const WCHAR* class_name, DWORD style, int width = 100, const WCHAR* text = u"")
  {
    return make_control(class_name, style, { 10, 10, 10 + width, 30 }, 42, text);
  }

  static std::u16string text_of(HWND window)
  {
    WCHAR buffer[512] {};
    SendMessageW(window, WM_GETTEXT, 512, LPARAM(buffer));
    return buffer;
  }

  static void type(HWND window, const std::u16string& text)
  {
    for (char16_t ch : text)
      SendMessageW(window, WM_CHAR, ch, 0);
  }

  static DWORD selection(HWND window) { return DWORD(SendMessageW(window, EM_GETSEL, 0, 0)); }
};

TEST_F(ControlsTest, EditTypingBackspaceDeleteAndText)
{
  HWND edit = control(u"EDIT", ES_AUTOHSCROLL);
  SetFocus(edit);
  settle();
  type(edit, u"shot");
  EXPECT_EQ(text_of(edit), u"shot");
  SendMessageW(edit, WM_CHAR, VK_BACK, 0);
  EXPECT_EQ(text_of(edit), u"sho");
  SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(text_of(edit), u"ho");
  SendMessageW(edit, WM_CHAR, 0x01, 0); // a control character types nothing
  EXPECT_EQ(text_of(edit), u"ho");
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 2);
  EXPECT_TRUE(SendMessageW(edit, WM_SETTEXT, 0, LPARAM(u"new text")));
  EXPECT_EQ(text_of(edit), u"new text");
  EXPECT_EQ(selection(edit), DWORD(MAKELONG(0, 0)));
  // A short buffer gets what fits, terminated.
  WCHAR small[4] {};
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 4, LPARAM(small)), 3);
  EXPECT_EQ(std::u16string(small), u"new");
  // Every change was reported: 4 letters, Backspace, Delete, WM_SETTEXT.
  std::vector<WORD> codes = notifications();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD(EN_CHANGE)), 7);
}

// Without ES_AUTOHSCROLL the text stops at the control's edge; with it the
// text scrolls and everything typed is kept.
TEST_F(ControlsTest, EditScrollsOnlyWithAutoHScroll)
{
  std::u16string many(60, u'W');
  HWND fixed = control(u"EDIT", 0, 60);
  type(fixed, many);
  std::u16string kept = text_of(fixed);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), many.size());
  HWND scrolling = control(u"EDIT", ES_AUTOHSCROLL, 60);
  type(scrolling, many);
  EXPECT_EQ(text_of(scrolling), many);
}

// Typing measures the text in proportion to what is typed, not once more
// for every character: twice the text costs about twice the measuring.
TEST_F(ControlsTest, EditTypingIsLinearInWhatIsTyped)
{
  auto measured_for = [&](size_t length) {
    HWND edit = control(u"EDIT", ES_AUTOHSCROLL, 100);
    SetFocus(edit);
    settle();
    gdi::reset_text_units_measured();
    type(edit, std::u16string(length, u'w'));
    UpdateWindow(edit);
    uint64_t units = gdi::text_units_measured();
    EXPECT_EQ(text_of(edit).size(), std::min<size_t>(length, 511));
    DestroyWindow(edit);
    return units;
  };
  uint64_t short_text = measured_for(2000), long_text = measured_for(4000);
  EXPECT_GE(short_text, 2000u);
  EXPECT_LE(long_text, short_text * 5 / 2) << short_text << " units for 2000 characters";
}

// EM_LIMITTEXT binds what is typed, not WM_SETTEXT; typing past the limit
// (or, without ES_AUTOHSCROLL, past the width) tells EN_MAXTEXT.
TEST_F(ControlsTest, EditLimitBindsOnlyTyping)
{
  struct Case {
    const char* name;
    DWORD style;
    int width;
    const char16_t* set; // WM_SETTEXT, the caret then put at its end
    const char16_t* typed;
    const char16_t* text;
    std::vector<WORD> told; // while typing
  };
  const Case cases[] = {
    { "set longer than the limit", ES_AUTOHSCROLL, 100, u"abcdef", u"", u"abcdef", {} },
    { "typed at a full text", ES_AUTOHSCROLL, 100, u"abcdef", u"x", u"abcdef", { EN_MAXTEXT } },
    { "typed up to the limit and past it", ES_AUTOHSCROLL, 100, u"a", u"xyz", u"axy",
        { EN_CHANGE, EN_CHANGE, EN_MAXTEXT } },
    { "past the width", 0, 30, u"", u"WWWWWWWW", nullptr, {} },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HWND edit = control(u"EDIT", test.style, test.width);
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    SendMessageW(edit, WM_SETTEXT, 0, LPARAM(test.set));
    SendMessageW(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
    usertest::message_log().clear();
    type(edit, test.typed);
    std::vector<WORD> told = notifications();
    if (!test.text) {
      // A change for each letter that fits, then one EN_MAXTEXT for each
      // that does not.
      size_t fitted = text_of(edit).size();
      ASSERT_LT(fitted, 8u);
      std::vector<WORD> expected(fitted, EN_CHANGE);
      expected.resize(8, EN_MAXTEXT);
      EXPECT_EQ(told, expected);
    } else {
      EXPECT_EQ(text_of(edit), test.text);
      EXPECT_EQ(told, test.told);
    }
    DestroyWindow(edit);
    settle();
  }
}

TEST_F(ControlsTest, EditSelectionByTheStylus)
{
  HWND edit = control(u"EDIT", ES_AUTOHSCROLL, 200, u"one two three");
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetCapture(), edit);
  SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(199, 10));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(199, 10));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(selection(edit), DWORD(MAKELONG(0, 13)));
  type(edit, u"x"); // typing replaces the selection
  EXPECT_EQ(text_of(edit), u"x");
  // A tap puts the caret and selects nothing.
  SendMessageW(edit, WM_SETTEXT, 0, LPARAM(u"abc"));
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(199, 10));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(199, 10));
  EXPECT_EQ(selection(edit), DWORD(MAKELONG(3, 3)));
  // The capture taken by another window ends the selecting.
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
  SetCapture(parent);
  SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(199, 10));
  EXPECT_EQ(selection(edit), DWORD(MAKELONG(0, 0)));
  ReleaseCapture();
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

// A press that leaves the button before the lift is no click; coming back
// before the lift is one; so is the space bar.
TEST_F(ControlsTest, ButtonClicksOnlyWhenReleasedOnIt)
{
  HWND button = control(u"BUTTON", BS_PUSHBUTTON, 60, u"Save");
  struct Path {
    const char* name;
    std::vector<std::pair<UINT, POINT>> steps;
    size_t clicks;
  };
  const Path paths[] = {
    { "tap", { { WM_LBUTTONDOWN, { 5, 5 } }, { WM_LBUTTONUP, { 5, 5 } } }, 1 },
    { "slide off", { { WM_LBUTTONDOWN, { 5, 5 } }, { WM_MOUSEMOVE, { 80, 5 } }, { WM_LBUTTONUP, { 80, 5 } } }, 0 },
    { "off and back",
        { { WM_LBUTTONDOWN, { 5, 5 } }, { WM_MOUSEMOVE, { 80, 5 } }, { WM_MOUSEMOVE, { 6, 6 } },
            { WM_LBUTTONUP, { 6, 6 } } },
        1 },
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    usertest::message_log().clear();
    for (auto [message, point] : path.steps)
      SendMessageW(button, message, 0, MAKELPARAM(point.x, point.y));
    EXPECT_EQ(notifications().size(), path.clicks);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  }
  usertest::message_log().clear();
  SendMessageW(button, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  SendMessageW(button, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(notifications(), (std::vector<WORD> { BN_CLICKED }));
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

// While pressed the button is drawn inverted.
TEST_F(ControlsTest, PressedButtonLooksPressed)
{
  HWND button = control(u"BUTTON", BS_PUSHBUTTON, 60, u"");
  HDC screen = GetDC(nullptr);
  COLORREF idle = GetPixel(screen, 40, 20);
  SendMessageW(button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  UpdateWindow(button);
  COLORREF pressed = GetPixel(screen, 40, 20);
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  UpdateWindow(button);
  COLORREF after = GetPixel(screen, 40, 20);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(idle, RGB(255, 255, 255));
  EXPECT_EQ(pressed, RGB(0, 0, 0));
  EXPECT_EQ(after, idle);
}

}

namespace {

// The columns of a window that hold ink (any pixel that is not white).
std::pair<int, int> ink_columns(HWND window)
{
  RECT rect {};
  GetWindowRect(window, &rect);
  HDC screen = GetDC(nullptr);
  int first = INT32_MAX, last = -1;
  for (int x = rect.left; x < rect.right; ++x)
    for (int y = rect.top; y < rect.bottom; ++y)
      if (GetPixel(screen, x, y) != RGB(255, 255, 255)) {
        first = std::min(first, x - int(rect.left));
        last = std::max(last, x - int(rect.left));
      }
  ReleaseDC(nullptr, screen);
  return { first, last };
}

TEST_F(ControlsTest, StaticTextAlignsAndShowsPrefixesAsAsked)
{
  HWND left = control(u"STATIC", SS_LEFT, 200, u"A&B");
  HWND plain = control(u"STATIC", SS_LEFT | SS_NOPREFIX, 200, u"A&B");
  HWND centred = control(u"STATIC", SS_CENTER | SS_NOPREFIX, 200, u"A&B");
  for (HWND window : { left, plain, centred }) {
    ShowWindow(window, SW_HIDE);
    settle();
  }
  auto measure = [&](HWND window) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    std::pair<int, int> ink = ink_columns(window);
    ShowWindow(window, SW_HIDE);
    settle();
    return ink;
  };
  std::pair<int, int> with_prefix = measure(left), without = measure(plain), middle = measure(centred);
  EXPECT_LT(with_prefix.first, 3);
  // "&" is drawn only with SS_NOPREFIX; without it, it underlines the B.
  EXPECT_GT(without.second - without.first, with_prefix.second - with_prefix.first);
  // Centred: the same margin on both sides, give or take a pixel.
  EXPECT_LE(std::abs(middle.first - (199 - middle.second)), 1);
}

TEST_F(ControlsTest, StaticIconTakesTheIconsSize)
{
  HINSTANCE program = testenv::programInstance();
  const WCHAR name[] = { 0xFFFF, 101, 0 };
  HWND icon = CreateWindowExW(0, u"STATIC", name, WS_CHILD | WS_VISIBLE | SS_ICON, 5, 5, 20, 20, parent, nullptr,
      program, nullptr);
  settle();
  RECT rect {};
  GetWindowRect(icon, &rect);
  EXPECT_EQ(rect.right - rect.left, 32);
  EXPECT_EQ(rect.bottom - rect.top, 32);
  EXPECT_TRUE(SendMessageW(icon, STM_GETICON, 0, 0));
  EXPECT_EQ(SendMessageW(icon, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  std::pair<int, int> ink = ink_columns(icon);
  EXPECT_LT(ink.first, ink.second); // drawn
}

}
