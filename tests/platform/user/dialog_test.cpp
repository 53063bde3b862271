// The dialog manager: modal loops (nested, ended by their own EndDialog),
// the owner around a dialog, the default focus and keyboard navigation.
#include "platform/win32.h"
#include "platform/win32/resources.h"
#include "tests/platform/user/user_fixture.h"
#include "tests/support/rc_compiler.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

using usertest::UserTest;

using Handler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// Each dialog's behaviour, chosen by its initial parameter.
std::map<LPARAM, Handler>& handlers()
{
  static std::map<LPARAM, Handler> table;
  return table;
}
std::map<HWND, LPARAM>& handler_of()
{
  static std::map<HWND, LPARAM> table;
  return table;
}

INT_PTR CALLBACK scripted_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
    handler_of()[dialog] = lParam;
  auto found = handler_of().find(dialog);
  if (found == handler_of().end())
    return FALSE;
  Handler handler = handlers()[found->second];
  return handler ? handler(dialog, message, wParam, lParam) : FALSE;
}

// Items of the test class: 10 and 13 take the focus; 11 has no tab stop, 12
// is disabled and 14 hidden.
const char* const SCRIPT = R"(
1 DIALOG 4, 2, 100, 60
STYLE 0x80C00040
FONT 8, "System"
BEGIN
    CONTROL "a", 10, "TestWindow", 0x50010000, 0, 0, 10, 10
    CONTROL "b", 11, "TestWindow", 0x50000000, 0, 10, 10, 10
    CONTROL "c", 12, "TestWindow", 0x58010000, 0, 20, 10, 10
    CONTROL "d", 13, "TestWindow", 0x50010000, 0, 30, 10, 10
    CONTROL "e", 14, "TestWindow", 0x40010000 | NOT 0x10000000, 0, 40, 10, 10
END
)";

class DialogTest : public UserTest {
protected:
  void SetUp() override
  {
    UserTest::SetUp();
    handlers().clear();
    handler_of().clear();
    module = testenv::resourceModule(SCRIPT);
    owner = make_window({ 0, 26, 240, 320 });
    SetForegroundWindow(owner);
    settle();
  }

  INT_PTR run(LPARAM which, HWND parent)
  {
    return DialogBoxParamW(module, MAKEINTRESOURCEW(1), parent, scripted_procedure, which);
  }

  std::vector<WPARAM> activations_of(HWND window)
  {
    std::vector<WPARAM> states;
    for (const usertest::Logged& entry : usertest::message_log())
      if (entry.hwnd == window && entry.message == WM_ACTIVATE)
        states.push_back(LOWORD(entry.wparam));
    return states;
  }

  HINSTANCE module { nullptr };
  HWND owner { nullptr };
};

TEST_F(DialogTest, ModalLoopReturnsTheResultAndGivesTheOwnerBack)
{
  HWND seen = nullptr;
  bool checked = false;
  handlers()[42] = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      seen = dialog;
      EXPECT_EQ(lParam, 42);
      EXPECT_EQ(HWND(wParam), GetDlgItem(dialog, 10)); // the first control that takes the focus
      EXPECT_FALSE(IsWindowEnabled(owner));             // disabled before WM_INITDIALOG
      PostMessageW(dialog, WM_USER, 0, 0);
      return TRUE;
    }
    if (message == WM_USER) {
      checked = true;
      EXPECT_FALSE(IsWindowEnabled(owner));
      EXPECT_EQ(GetActiveWindow(), dialog);
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
      EXPECT_TRUE(IsWindowVisible(dialog));
      EndDialog(dialog, 77);
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(run(42, owner), 77);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(activations_of(owner), (std::vector<WPARAM> { WA_INACTIVE, WA_ACTIVE }));
}

// Base units measured through the public text functions: the font of
// 8 points at 96 dpi (11 pixels), its average letter width and its height.
POINT measured_base_units()
{
  LOGFONTW font {};
  font.lfHeight = -11;
  std::u16string face = u"System";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  HFONT handle = CreateFontIndirectW(&font);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, handle);
  SIZE letters {};
  GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRICW metrics {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(handle);
  return POINT { (letters.cx + 26) / 52, metrics.tmHeight };
}

TEST_F(DialogTest, DialogPositionAndUnitsFollowOwnerAndFont)
{
  POINT units = measured_base_units();
  ASSERT_GT(units.x, 3);
  ASSERT_GT(units.y, 8);
  handlers()[1] = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG)
      return FALSE;
    RECT rect {};
    GetWindowRect(dialog, &rect);
    // 4 and 2 dialog units from the owner's corner (0, 26), 100 x 60 units,
    // each rounded to the nearest pixel.
    auto x = [&](int du) { return (du * units.x + 2) / 4; };
    auto y = [&](int du) { return (du * units.y + 4) / 8; };
    EXPECT_EQ(rect.left, x(4));
    EXPECT_EQ(rect.top, 26 + y(2));
    EXPECT_EQ(rect.right, x(104));
    EXPECT_EQ(rect.bottom, 26 + y(62));
    RECT mapped { 4, 8, 41, 17 };
    EXPECT_TRUE(MapDialogRect(dialog, &mapped));
    EXPECT_EQ(mapped.left, units.x);
    EXPECT_EQ(mapped.top, units.y);
    EXPECT_EQ(mapped.right, x(41));
    EXPECT_EQ(mapped.bottom, y(17));
    HWND item = GetDlgItem(dialog, 13);
    EXPECT_EQ(GetDlgCtrlID(item), 13);
    GetWindowRect(item, &rect);
    EXPECT_EQ(rect.top, 26 + y(2) + y(30));
    EndDialog(dialog, 5);
    return FALSE; // no default focus
  };
  EXPECT_EQ(run(1, owner), 5);
  EXPECT_FALSE(MapDialogRect(owner, nullptr));
  EXPECT_FALSE(EndDialog(owner, 1));
}

// A dialog opens another; ending the outer one from inside the inner one
// does not end the inner loop, which runs until its own EndDialog.
TEST_F(DialogTest, NestedLoopsEndOnlyTheirOwnDialog)
{
  HWND outer = nullptr;
  INT_PTR inner_result = 0;
  std::vector<std::string> steps;
  handlers()[1] = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      outer = dialog;
      PostMessageW(dialog, WM_USER, 0, 0);
    } else if (message == WM_USER) {
      inner_result = run(2, dialog);
      steps.push_back("inner returned");
      EXPECT_TRUE(IsWindowEnabled(dialog));
      EXPECT_FALSE(IsWindowVisible(dialog)); // ended, so hidden already
    }
    return FALSE;
  };
  handlers()[2] = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      EXPECT_FALSE(IsWindowEnabled(outer));
      PostMessageW(dialog, WM_USER, 0, 0);
    } else if (message == WM_USER) {
      EndDialog(outer, 11);
      PostMessageW(dialog, WM_USER + 1, 0, 0);
    } else if (message == WM_USER + 1) {
      steps.push_back("inner still running");
      EndDialog(dialog, 22);
    }
    return FALSE;
  };
  EXPECT_EQ(run(1, owner), 11);
  EXPECT_EQ(inner_result, 22);
  EXPECT_EQ(steps, (std::vector<std::string> { "inner still running", "inner returned" }));
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogTest, QuitMessageEndsTheLoopAndIsLeftForTheOuterLoop)
{
  handlers()[1] = [&](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG)
      PostQuitMessage(3);
    return FALSE;
  };
  run(1, owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG msg {};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogTest, TemplatesByHandleAndBadTemplates)
{
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
  HGLOBAL loaded = LoadResource(module, found);
  handlers()[1] = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG)
      EndDialog(dialog, 9);
    return FALSE;
  };
  EXPECT_EQ(DialogBoxIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(loaded), owner, scripted_procedure, 1), 9);
  EXPECT_EQ(DialogBoxIndirectParamW(module, nullptr, owner, scripted_procedure, 1), -1);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(99), owner, scripted_procedure, 1), -1);
  // A control of a class that does not exist fails the dialog; the owner is enabled again.
  HINSTANCE broken = testenv::resourceModule("1 DIALOG 0, 0, 9, 9\nBEGIN\nCONTROL \"x\", 1, \"NoSuchClass\", 0x50000000, 0, 0, 5, 5\nEND\n");
  EXPECT_EQ(DialogBoxParamW(broken, MAKEINTRESOURCEW(1), owner, scripted_procedure, 1), -1);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// A modal dialog destroyed without EndDialog, in WM_INITDIALOG or later,
// ends its loop with -1 and the owner is enabled again.
TEST_F(DialogTest, DestroyedDialogGivesTheOwnerBack)
{
  for (bool at_init : { true, false }) {
    SCOPED_TRACE(at_init);
    handlers()[1] = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
      if (message == WM_INITDIALOG && at_init)
        DestroyWindow(dialog);
      else if (message == WM_INITDIALOG)
        PostMessageW(dialog, WM_USER, 0, 0);
      else if (message == WM_USER)
        DestroyWindow(dialog);
      return FALSE;
    };
    EXPECT_EQ(run(1, owner), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
}

// A window of the dialog class that the dialog manager did not make is no
// dialog, whatever its creation parameter holds.
TEST_F(DialogTest, WindowOfTheDialogClassMadeElsewhereIsNoDialog)
{
  handlers()[1] = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG)
      EndDialog(dialog, 0);
    return FALSE;
  };
  run(1, owner); // the class exists from now on
  int unrelated = 0;
  HWND window = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &unrelated);
  ASSERT_TRUE(window);
  EXPECT_FALSE(EndDialog(window, 1));
  RECT rect { 0, 0, 4, 8 };
  EXPECT_FALSE(MapDialogRect(window, &rect));
  EXPECT_TRUE(DestroyWindow(window));
}

class DialogKeys : public DialogTest {
protected:
  void SetUp() override
  {
    DialogTest::SetUp();
    handlers()[1] = [this](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
      if (message == WM_COMMAND)
        commands.push_back(LOWORD(wParam));
      return message == WM_INITDIALOG;
    };
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
    dialog = CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(LoadResource(module, found)), owner,
        scripted_procedure, 1);
    ASSERT_TRUE(dialog);
    settle();
  }

  void press(UINT key)
  {
    MSG msg { GetFocus(), WM_KEYDOWN, key, 0, 0, {} };
    EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
  }

  int focused_id() { return GetDlgCtrlID(GetFocus()); }

  HWND dialog { nullptr };
  std::vector<WORD> commands;
};

TEST_F(DialogKeys, TabVisitsEnabledVisibleTabStopsInCreationOrder)
{
  EXPECT_EQ(focused_id(), 10);
  const int forward[] = { 13, 10, 13 };
  for (int id : forward) {
    press(VK_TAB);
    EXPECT_EQ(focused_id(), id);
  }
  user::inject_key(VK_SHIFT, true);
  press(VK_TAB);
  EXPECT_EQ(focused_id(), 10);
  press(VK_TAB);
  EXPECT_EQ(focused_id(), 13);
  user::inject_key(VK_SHIFT, false);
  EXPECT_TRUE(commands.empty());
}

// Groups: 10 starts one that holds 10 to 14 (12 disabled, 14 hidden); the
// arrows step within it and wrap, over what cannot take the focus.
TEST_F(DialogKeys, ArrowsStepWithinTheGroup)
{
  SetWindowLongW(GetDlgItem(dialog, 10), GWL_STYLE, GetWindowLongW(GetDlgItem(dialog, 10), GWL_STYLE) | WS_GROUP);
  EXPECT_EQ(focused_id(), 10);
  const std::pair<UINT, int> steps[] = { { VK_DOWN, 11 }, { VK_RIGHT, 13 }, { VK_DOWN, 10 }, { VK_UP, 13 },
    { VK_LEFT, 11 } };
  for (auto [key, id] : steps) {
    press(key);
    EXPECT_EQ(focused_id(), id);
  }
  // A new group at 13 splits them.
  SetWindowLongW(GetDlgItem(dialog, 13), GWL_STYLE, GetWindowLongW(GetDlgItem(dialog, 13), GWL_STYLE) | WS_GROUP);
  EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 11), FALSE), GetDlgItem(dialog, 10));
  EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 13), FALSE), GetDlgItem(dialog, 13));
  EXPECT_TRUE(commands.empty());
}

// A child dialog (a page) lies in its parent's coordinates.
TEST_F(DialogTest, ChildDialogLiesInItsParent)
{
  HINSTANCE pages = testenv::resourceModule("1 DIALOG 4, 8, 40, 16\nSTYLE 0x40000040\nFONT 8, \"System\"\nBEGIN\nEND\n");
  HRSRC found = FindResourceW(pages, MAKEINTRESOURCEW(1), RT_DIALOG);
  HWND page = CreateDialogIndirectParamW(pages, static_cast<LPCDLGTEMPLATEW>(LoadResource(pages, found)), owner,
      scripted_procedure, 99);
  ASSERT_TRUE(page);
  EXPECT_EQ(GetParent(page), owner);
  RECT rect { 4, 8, 44, 24 };
  MapDialogRect(page, &rect);
  RECT placed {};
  GetWindowRect(page, &placed);
  EXPECT_EQ(placed.left, rect.left);      // the owner is at (0, 26)
  EXPECT_EQ(placed.top, 26 + rect.top);
  EXPECT_EQ(placed.right - placed.left, rect.right - rect.left);
  DestroyWindow(page);
}

TEST_F(DialogKeys, EscapeCancelsEnterPressesTheDefaultButtonOrOk)
{
  press(VK_ESCAPE);
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  press(VK_RETURN); // no default push button: IDOK
  EXPECT_EQ(commands, (std::vector<WORD> { IDCANCEL, IDOK }));
  SendMessageW(dialog, DM_SETDEFID, 13, 0);
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(13, DC_HASDEFID));
  press(VK_RETURN);
  EXPECT_EQ(commands, (std::vector<WORD> { IDCANCEL, IDOK, 13 }));
  // Other windows' messages are not the dialog's.
  MSG other { owner, WM_KEYDOWN, VK_ESCAPE, 0, 0, {} };
  EXPECT_FALSE(IsDialogMessageW(dialog, &other));
  EXPECT_EQ(commands.size(), 3u);
}

TEST_F(DialogKeys, FocusReturnsToTheControlThatHadItWhenReactivated)
{
  press(VK_TAB);
  EXPECT_EQ(focused_id(), 13);
  SetForegroundWindow(owner);
  EXPECT_EQ(GetFocus(), owner);
  SetForegroundWindow(dialog);
  EXPECT_EQ(focused_id(), 13);
}

}

namespace {

// Each message reaches the dialog procedure with no result set: one handled
// without setting it answers 0, not what an earlier message left.
TEST_F(DialogTest, EachMessageStartsWithNoResult)
{
  constexpr UINT SETS_FIVE = WM_USER + 1, HANDLED = WM_USER + 2, READS = WM_USER + 3, UNHANDLED = WM_USER + 4;
  LONG_PTR read = -1;
  handlers()[5] = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == SETS_FIVE)
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 5);
    if (message == READS)
      read = GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    return message == WM_INITDIALOG || message == SETS_FIVE || message == HANDLED;
  };
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
  HWND dialog = CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(LoadResource(module, found)), owner,
      scripted_procedure, 5);
  ASSERT_TRUE(dialog);
  struct Step {
    UINT message;
    LRESULT result;
    LONG_PTR left; // DWLP_MSGRESULT afterwards
  };
  const Step steps[] = { { SETS_FIVE, 5, 5 }, { HANDLED, 0, 0 }, { SETS_FIVE, 5, 5 }, { UNHANDLED, 0, 0 } };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.message - WM_USER);
    EXPECT_EQ(SendMessageW(dialog, step.message, 0, 0), step.result);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_MSGRESULT), step.left);
  }
  SendMessageW(dialog, SETS_FIVE, 0, 0);
  SendMessageW(dialog, READS, 0, 0);
  EXPECT_EQ(read, 0);
  DestroyWindow(dialog);
}

}
