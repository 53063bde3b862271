// The dialog manager's keyboard with real controls: where the focus goes
// (Tab, WM_NEXTDLGCTL, the first focus), which push button looks default,
// what Enter sends, and radio groups' tab stops.
#include "tests/platform/controls/control_fixture.h"
#include "tests/support/rc_compiler.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using usertest::ControlTest;

// What the dialog procedure hears: WM_COMMAND as (id, code).
using Commands = std::vector<std::pair<WORD, WORD>>;

Commands& heard()
{
  static Commands list;
  return list;
}

// What WM_INITDIALOG does: nothing, or focus control 12 and answer TRUE or FALSE.
enum class Init { Default, FocusTwelveKeep, FocusTwelveAnswerTrue };
Init& init_kind()
{
  static Init kind = Init::Default;
  return kind;
}

INT_PTR CALLBACK recording_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  if (message == WM_COMMAND)
    heard().push_back({ LOWORD(wParam), HIWORD(wParam) });
  if (message != WM_INITDIALOG)
    return FALSE;
  if (init_kind() == Init::Default)
    return TRUE;
  SetFocus(GetDlgItem(dialog, 12));
  return init_kind() == Init::FocusTwelveAnswerTrue;
}

// The dialogs are owned by the fixture's parent window.
class DialogKeyboard : public ControlTest {
protected:
  void SetUp() override
  {
    ControlTest::SetUp();
    heard().clear();
    init_kind() = Init::Default;
  }

  // A dialog of the given items, shown and active.
  HWND open(const std::string& items, bool with_font = true)
  {
    std::string script = "1 DIALOG 0, 0, 160, 100\nSTYLE " + std::string(with_font ? "0x90C00040" : "0x90C00000")
        + "\n" + (with_font ? "FONT 8, \"System\"\n" : "") + "BEGIN\n" + items + "END\n";
    HINSTANCE module = testenv::resourceModule(script);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
    dialog = CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(LoadResource(module, found)), parent,
        recording_procedure, 0);
    user::dispatch_pending();
    return dialog;
  }

  void key(UINT vk, bool shift = false)
  {
    if (shift) {
      user::inject_key(VK_SHIFT, true);
      user::dispatch_pending();
    }
    MSG msg { GetFocus(), WM_KEYDOWN, vk, 0, 0, {} };
    EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
    if (shift) {
      user::inject_key(VK_SHIFT, false);
      user::dispatch_pending();
    }
  }

  HWND item(int id) { return GetDlgItem(dialog, id); }
  int focused() { return GetDlgCtrlID(GetFocus()); }

  // The push buttons that look default, by identifier.
  std::vector<int> default_looks()
  {
    std::vector<int> ids;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
        ids.push_back(GetDlgCtrlID(child));
    return ids;
  }

  DWORD selection(int id) { return DWORD(SendMessageW(item(id), EM_GETSEL, 0, 0)); }

  HWND dialog { nullptr };
};

const char* const FORM = R"(    EDITTEXT 10, 4, 4, 80, 12
    DEFPUSHBUTTON "A", 11, 4, 20, 40, 14
    PUSHBUTTON "B", 12, 50, 20, 40, 14
    AUTOCHECKBOX "C", 13, 4, 40, 60, 12
)";

// Each step: what is done, then where the focus is, which button looks
// default, and what the dialog heard.
struct Step {
  const char* name;
  std::function<void(HWND)> action;
  int focus;
  std::vector<int> looks;
  Commands commands;
};

TEST_F(DialogKeyboard, TheDefaultLookFollowsTheFocusAndEnterPressesIt)
{
  ASSERT_TRUE(open(FORM));
  SetDlgItemTextW(dialog, 10, u"hello");
  auto next = [](bool back) { return [back](HWND d) { SendMessageW(d, WM_NEXTDLGCTL, back, FALSE); }; };
  auto to = [](int id) { return [id](HWND d) { SendMessageW(d, WM_NEXTDLGCTL, WPARAM(GetDlgItem(d, id)), TRUE); }; };
  auto press = [this](UINT vk, bool shift = false) { return [this, vk, shift](HWND) { key(vk, shift); }; };
  const Step steps[] = {
    { "Tab to the default button", press(VK_TAB), 11, { 11 }, {} },
    { "Tab to another push button", press(VK_TAB), 12, { 12 }, {} },
    { "Enter presses the focused one", press(VK_RETURN), 12, { 12 }, { { 12, BN_CLICKED } } },
    { "Tab to the check box gives the look back", press(VK_TAB), 13, { 11 }, {} },
    { "Enter on the check box presses the default", press(VK_RETURN), 13, { 11 }, { { 11, BN_CLICKED } } },
    { "Shift+Tab back to a push button", press(VK_TAB, true), 12, { 12 }, {} },
    { "WM_NEXTDLGCTL next", next(false), 13, { 11 }, {} },
    { "WM_NEXTDLGCTL next wraps to the edit", next(false), 10, { 11 }, {} },
    { "WM_NEXTDLGCTL previous", next(true), 13, { 11 }, {} },
    { "WM_NEXTDLGCTL to a push button", to(12), 12, { 12 }, {} },
    { "WM_NEXTDLGCTL to the edit", to(10), 10, { 11 }, {} },
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    heard().clear();
    SendMessageW(item(10), EM_SETSEL, 1, 1);
    step.action(dialog);
    EXPECT_EQ(focused(), step.focus);
    EXPECT_EQ(default_looks(), step.looks);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(11, DC_HASDEFID)); // the look is not the default
    std::erase_if(heard(), [](auto command) { return command.first == 10; }); // the edit's own notices
    EXPECT_EQ(heard(), step.commands);
    if (step.focus == 10) {
      EXPECT_EQ(selection(10), DWORD(MAKELONG(0, 5))); // placed there, the text is selected
    }
  }
  // A disabled default button takes no Enter.
  EnableWindow(item(11), FALSE);
  heard().clear();
  key(VK_RETURN);
  EXPECT_TRUE(heard().empty());
}

TEST_F(DialogKeyboard, WithoutADefaultButtonEnterMeansOk)
{
  ASSERT_TRUE(open(R"(    EDITTEXT 10, 4, 4, 80, 12
    PUSHBUTTON "A", 11, 4, 20, 40, 14
    PUSHBUTTON "B", 12, 50, 20, 40, 14
)"));
  auto press = [this](UINT vk) { return [this, vk](HWND) { key(vk); }; };
  const Step steps[] = {
    { "Enter in the edit", press(VK_RETURN), 10, {}, { { IDOK, BN_CLICKED } } },
    { "Tab to a push button", press(VK_TAB), 11, { 11 }, {} },
    { "Enter presses it", press(VK_RETURN), 11, { 11 }, { { 11, BN_CLICKED } } },
    { "Tab to the next", press(VK_TAB), 12, { 12 }, {} },
    { "Tab back to the edit: no look", press(VK_TAB), 10, {}, {} },
  };
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    heard().clear();
    step.action(dialog);
    EXPECT_EQ(focused(), step.focus);
    EXPECT_EQ(default_looks(), step.looks);
    std::erase_if(heard(), [](auto command) { return command.first == 10; });
    EXPECT_EQ(heard(), step.commands);
  }
}

// Where the dialog manager puts the first focus, and what the controls hear
// of it.
TEST_F(DialogKeyboard, TheFirstFocus)
{
  const char* const EDITS = R"(    EDITTEXT 10, 4, 4, 80, 12
    EDITTEXT 11, 4, 20, 80, 12
    EDITTEXT 12, 4, 36, 80, 12
)";
  struct Case {
    const char* name;
    const char* items;
    Init init;
    int focus;
    Commands told; // EN_SETFOCUS and EN_KILLFOCUS
  };
  const Case cases[] = {
    { "the first tab stop", EDITS, Init::Default, 10, { { 10, EN_SETFOCUS } } },
    { "WM_INITDIALOG focuses and answers FALSE", EDITS, Init::FocusTwelveKeep, 12, { { 12, EN_SETFOCUS } } },
    { "WM_INITDIALOG focuses and answers TRUE", EDITS, Init::FocusTwelveAnswerTrue, 10,
        { { 12, EN_SETFOCUS }, { 12, EN_KILLFOCUS }, { 10, EN_SETFOCUS } } },
    { "no tab stop: the first control", "    LTEXT \"s\", 9, 4, 4, 80, 12\n    CONTROL \"\", 10, \"EDIT\", 0x50000080, 4, 20, 80, 12\n",
        Init::Default, 9, {} },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    heard().clear();
    init_kind() = test.init;
    ASSERT_TRUE(open(test.items));
    SetDlgItemTextW(dialog, 10, u"hi");
    EXPECT_EQ(focused(), test.focus);
    std::erase_if(heard(), [](auto command) { return command.second == EN_CHANGE; });
    EXPECT_EQ(heard(), test.told);
    DestroyWindow(dialog);
    settle();
  }
  // The first focus selects an edit control's text.
  init_kind() = Init::Default;
  ASSERT_TRUE(open("    CONTROL \"text\", 10, \"EDIT\", 0x50010080, 4, 4, 80, 12\n"));
  EXPECT_EQ(focused(), 10);
  EXPECT_EQ(selection(10), DWORD(MAKELONG(0, 4)));
}

// The checked radio button of a group holds its tab stop, so Tab lands on
// it; the arrows move and check, over what cannot take the focus.
TEST_F(DialogKeyboard, RadioGroupsTabToTheCheckedButton)
{
  ASSERT_TRUE(open(R"(    CONTROL "r0", 20, "BUTTON", 0x50030009, 4, 4, 60, 12
    CONTROL "r1", 21, "BUTTON", 0x50000009, 4, 16, 60, 12
    CONTROL "r2", 22, "BUTTON", 0x50000009, 4, 28, 60, 12
    CONTROL "p", 30, "BUTTON", 0x50030000, 4, 50, 60, 14
)"));
  auto tab_stops = [this] {
    std::vector<int> ids;
    for (int id : { 20, 21, 22 })
      if (GetWindowLongW(item(id), GWL_STYLE) & WS_TABSTOP)
        ids.push_back(id);
    return ids;
  };
  struct Case {
    const char* name;
    std::function<void()> action;
    std::vector<int> tab_stops;
  };
  const Case cases[] = {
    { "checked by BM_SETCHECK", [this] { SendMessageW(item(22), BM_SETCHECK, BST_CHECKED, 0); }, { 20, 22 } },
    { "unchecked by BM_SETCHECK", [this] { SendMessageW(item(20), BM_SETCHECK, BST_UNCHECKED, 0); }, { 22 } },
    { "Tab from the push button lands on the checked one", [this] {
        SetFocus(item(30));
        key(VK_TAB);
        EXPECT_EQ(focused(), 22);
      }, { 22 } },
    { "Down wraps to the first and checks it", [this] {
        key(VK_DOWN);
        EXPECT_EQ(focused(), 20);
        EXPECT_EQ(SendMessageW(item(22), BM_GETCHECK, 0, 0), BST_UNCHECKED);
      }, { 20 } },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test.action();
    EXPECT_EQ(tab_stops(), test.tab_stops);
  }
  // What cannot take the focus is stepped over; alone, a control is its own next.
  EnableWindow(item(21), FALSE);
  EXPECT_EQ(GetNextDlgGroupItem(dialog, item(20), FALSE), item(22));
  ShowWindow(item(22), SW_HIDE);
  EXPECT_EQ(GetNextDlgGroupItem(dialog, item(20), FALSE), item(20));
  EXPECT_EQ(GetNextDlgGroupItem(dialog, item(20), TRUE), item(20));
  EXPECT_EQ(GetNextDlgGroupItem(dialog, item(21), FALSE), item(20));
}

// WM_GETFONT: a dialog without DS_SETFONT and controls never given a font
// have none.
TEST_F(DialogKeyboard, FontsOnlyWhereGiven)
{
  const char* const ITEMS = "    PUSHBUTTON \"A\", 11, 4, 4, 40, 14\n    EDITTEXT 10, 4, 20, 80, 12\n";
  for (bool with_font : { false, true }) {
    SCOPED_TRACE(with_font);
    ASSERT_TRUE(open(ITEMS, with_font));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    EXPECT_EQ(font != nullptr, with_font);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(item(11), WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(item(10), WM_GETFONT, 0, 0)), font);
    DestroyWindow(dialog);
    settle();
  }
  for (const WCHAR* class_name : { u"BUTTON", u"EDIT", u"STATIC", u"ComboBox", u"msctls_trackbar32" }) {
    SCOPED_TRACE(std::u16string(class_name).size());
    HWND made = CreateWindowExW(0, class_name, u"", WS_CHILD, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageW(made, WM_GETFONT, 0, 0), 0);
    DestroyWindow(made);
  }
}

}
