// WM_COMMAND of the main window: which commands it handles, by the low
// word of wParam, and what it leaves as it was.
#include "app/app_state.h"
#include "lens/lens_state.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_input.h"

#include <gtest/gtest.h>

namespace {

class Commands : public testenv::ProgramTest {
protected:
  Commands() { setup = testenv::WITH_SHELL; }

  static bool fullScreen(HWND window)
  {
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect.left == 0 && rect.top == 0 && rect.right == 240 && rect.bottom == 320
        && !IsWindowVisible(FindWindowW(u"HHTaskBar", nullptr));
  }
};

// Commands the program does not know go to DefWindowProcW: nothing opens,
// nothing ends, and its result (0) comes back.
TEST_F(Commands, UnknownCommandsGoToTheDefault)
{
  testenv::ScriptedInput none; // a dialog opening would fail here
  testenv::InputScope scope(none);
  for (WPARAM command : { 40001u, 40002u, 2u, 0u, 0xFFFFu })
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, command, 0), 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(AppState.dialogOpen, 0);
  MSG msg {};
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// About by its low word (the high word, a notification code, is ignored):
// the box runs with dialogOpen set and full-screen mode is entered again
// after it (the window window's first repaint under the box already enters
// it, as every repaint does); the keyboard anchor stays.
TEST_F(Commands, AboutReturnsToFullScreen)
{
  ASSERT_TRUE(fullScreen(window));
  LensState.keyX = 17;
  LensState.keyY = 23;
  bool boxOpen = false;
  testenv::ScriptedInput input([] { PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0); });
  input.add([&] { boxOpen = AppState.dialogOpen == 1 && GetActiveWindow() != window; });
  input.tap(223, 13);
  {
    testenv::InputScope scope(input);
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(40003, 1), 0), 0);
  }
  EXPECT_TRUE(boxOpen);
  EXPECT_TRUE(fullScreen(window));
  EXPECT_EQ(LensState.keyX, 17);
  EXPECT_EQ(LensState.keyY, 23);
  EXPECT_EQ(AppState.dialogOpen, 0);
  EXPECT_TRUE(IsWindow(window));
}

// The capture stays in full-screen mode while its dialog is open.
TEST_F(Commands, CaptureStaysFullScreen)
{
  bool fullDuringDialog = false;
  testenv::ScriptedInput input;
  input.add([&] { fullDuringDialog = fullScreen(window) && AppState.dialogOpen == 1; });
  input.key(VK_ESCAPE);
  {
    testenv::InputScope scope(input);
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, 40009, 0), 0);
  }
  EXPECT_TRUE(fullDuringDialog);
  EXPECT_TRUE(fullScreen(window));
  EXPECT_EQ(AppState.dialogOpen, 0);
}

}
