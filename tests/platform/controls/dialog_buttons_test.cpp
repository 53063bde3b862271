// Push buttons in a dialog: Enter presses the one that has the focus, else
// the default one; DM_SETDEFID moves the default style.
#include "platform/controls/controls.h"
#include "platform/win32.h"
#include "tests/platform/user/user_fixture.h"
#include "tests/support/rc_compiler.h"

namespace {

using usertest::UserTest;

// Builds a dialog from a resource script, hands key messages to IsDialogMessageW and checks which
// button identifiers the dialog procedure hears. The procedure is a plain callback that cannot see
// the fixture, so it reports through one static list that the tests read. SetUp empties the list
// before it creates the dialog; clicks then add up over a test, so each expectation holds the
// whole sequence so far.
std::vector<WORD>& commands()
{
  static std::vector<WORD> list;
  return list;
}

INT_PTR CALLBACK recording_procedure(HWND, UINT message, WPARAM wParam, LPARAM)
{
  // The edit control sends WM_COMMAND as well, with its own notification codes; only clicks count
  // here.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    commands().push_back(LOWORD(wParam));
  // TRUE for WM_INITDIALOG lets the dialog manager place the first focus, which the first test
  // relies on.
  return message == WM_INITDIALOG;
}

class DialogButtons : public UserTest {
protected:
  void SetUp() override
  {
    UserTest::SetUp();
    controls::register_classes();
    commands().clear();
    HINSTANCE module = testenv::resourceModule(R"(
1 DIALOG 0, 0, 120, 60
STYLE 0x80C00040
FONT 8, "System"
BEGIN
    EDITTEXT 10, 4, 4, 80, 12
    DEFPUSHBUTTON "Save", 1, 4, 40, 40, 14
    PUSHBUTTON "Cancel", 2, 50, 40, 40, 14
END
)");
    owner = make_window({ 0, 0, 240, 320 });
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
    dialog = CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(LoadResource(module, found)), owner,
        recording_procedure, 0);
    ShowWindow(dialog, SW_SHOW);
    settle();
  }

  void enter()
  {
    MSG msg { GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {} };
    EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
  }

  // The button type is a number in the low style bits, not a flag, so it is masked out and
  // compared whole.
  bool is_default(int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }

  HWND owner { nullptr };
  HWND dialog { nullptr };
};

TEST_F(DialogButtons, EnterPressesTheFocusedOrTheDefaultButton)
{
  ASSERT_TRUE(dialog);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 10); // the edit control comes first
  enter();
  EXPECT_EQ(commands(), (std::vector<WORD> { 1 }));
  SetFocus(GetDlgItem(dialog, 2));
  enter();
  EXPECT_EQ(commands(), (std::vector<WORD> { 1, 2 }));
  SetFocus(GetDlgItem(dialog, 10));
  // The focus is back on the edit control, so the next Enter can reach button 2 only as the
  // default.
  SendMessageW(dialog, DM_SETDEFID, 2, 0);
  EXPECT_TRUE(is_default(2));
  EXPECT_FALSE(is_default(1));
  enter();
  EXPECT_EQ(commands(), (std::vector<WORD> { 1, 2, 2 }));
  // A disabled default button is not pressed.
  EnableWindow(GetDlgItem(dialog, 2), FALSE);
  enter();
  EXPECT_EQ(commands().size(), 3u);
}

// Tab selects the whole text of the edit control it reaches.
TEST_F(DialogButtons, TabIntoTheEditSelectsItsText)
{
  SetDlgItemTextW(dialog, 10, u"name");
  SetFocus(GetDlgItem(dialog, 2));
  MSG tab { GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {} };
  IsDialogMessageW(dialog, &tab);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 10);
  // EM_GETSEL packs the start into the low word and the end into the high one: all of "name" is 0
  // and 4.
  EXPECT_EQ(DWORD(SendDlgItemMessageW(dialog, 10, EM_GETSEL, 0, 0)), DWORD(MAKELONG(0, 4)));
  WCHAR text[16] {};
  EXPECT_EQ(GetDlgItemTextW(dialog, 10, text, 16), 4u);
  EXPECT_EQ(std::u16string(text), u"name");
}

}

// A template may name a control's class for the dialog itself: the window
// is made with that class's procedure but the dialog's record, and neither
// may take the other for its own.
TEST_F(DialogButtons, ADialogOfAControlsClassIsMadeAndDestroyed)
{
  for (const char* name : { "Edit", "Static", "ComboBox", "Button", "msctls_trackbar32", "SysTabControl32" }) {
    HINSTANCE classed = testenv::resourceModule(std::string("1 DIALOG 0, 0, 40, 20\nCLASS \"") + name + "\"\nBEGIN\nEND\n");
    HRSRC found = FindResourceW(classed, MAKEINTRESOURCEW(1), RT_DIALOG);
    HWND other = CreateDialogIndirectParamW(classed, static_cast<LPCDLGTEMPLATEW>(LoadResource(classed, found)), owner,
        recording_procedure, 0);
    if (other) {
      ShowWindow(other, SW_SHOW);
      UpdateWindow(other);
      EXPECT_TRUE(DestroyWindow(other)) << name;
    }
  }
}
