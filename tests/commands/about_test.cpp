// The About box run in the process: its result, its controls, and the state
// it leaves.
#include "app/app_state.h"
#include "commands/about.h"
#include "res/resource.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_input.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Escape, letters, Space and IDCANCEL leave it open; Enter or the caption's
// OK button end it with IDOK's 1.
class AboutBox : public testenv::ProgramTest {
protected:
  AboutBox()
  {
    setup = testenv::WITH_SHELL;
    starts = testenv::ProgramStart::Nothing;
  }
};

TEST_F(AboutBox, OnlyOkOrEnterEndsItWithResultOne)
{
  for (bool by_enter : { true, false }) {
    SCOPED_TRACE(by_enter ? "Enter" : "OK button");
    SetUp(); // a fresh device for each way
    HWND main = start();
    testenv::pumpMessages();
    AppState.dialogOpen = 1;
    struct Control {
      DWORD style;
      std::u16string text;
      bool icon;
    };
    std::vector<Control> controls;
    testenv::ScriptedInput actions([] { PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
    for (UINT key : { VK_ESCAPE, int('A'), VK_SPACE })
      actions.key(key);
    actions.add([&] {
      HWND dialog = GetActiveWindow();
      for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR text[64] {};
        GetWindowTextW(child, text, 64);
        controls.push_back({ DWORD(GetWindowLongW(child, GWL_STYLE)), text, SendMessageW(child, STM_GETICON, 0, 0) != 0 });
      }
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); // another command: ignored
    });
    if (by_enter)
      actions.key(VK_RETURN);
    else
      actions.tap(223, 13); // the caption's OK button
    testenv::InputScope scope(actions);
    HRSRC found = FindResourceW(AppState.instance, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
    INT_PTR result = DialogBoxIndirectParamW(AppState.instance,
        static_cast<LPCDLGTEMPLATEW>(LoadResource(AppState.instance, found)), main, AboutDlgProc, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(actions.left(), 0u);
    // The icon and the two lines, nothing else.
    ASSERT_EQ(controls.size(), 2u);
    if (controls[0].icon)
      std::swap(controls[0], controls[1]);
    EXPECT_EQ(controls[0].style, 0x50020081u);
    EXPECT_EQ(controls[0].text, u"Vitrelo Version 1.41\nBuilt 1350");
    EXPECT_EQ(controls[1].style, 0x50000003u);
    EXPECT_TRUE(controls[1].icon);
    // The input-panel button is hidden when the box closes, and the main
    // window has the activation back, which ends the dialog state.
    EXPECT_FALSE(IsWindowVisible(FindWindowW(u"MS_SIPBUTTON", nullptr)));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(AppState.dialogOpen, 0);
  }
}

}
