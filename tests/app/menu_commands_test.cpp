// The main window's commands as the user reaches them: the accelerators
// through the program's own loop, the menu bar's buttons, and commands sent
// from anywhere, with the state each leaves behind.
#include "app/app_state.h"
#include "app/main_window.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/controls/menu_popup.h"
#include "platform/shell/shell_windows.h"
#include "platform/user/input.h"
#include "res/resource.h"
#include "settings/settings.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_input.h"
#include "tests/support/stylus_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The shell's menu bar can be made to fail.
bool failMenuBar = false;
BOOL realCreateMenuBar(SHMENUBARINFO* info) asm("__real__Z15SHCreateMenuBarP13SHMENUBARINFO");
BOOL failableCreateMenuBar(SHMENUBARINFO* info) asm("__wrap__Z15SHCreateMenuBarP13SHMENUBARINFO");
BOOL failableCreateMenuBar(SHMENUBARINFO* info)
{
  if (failMenuBar)
    return FALSE;
  return realCreateMenuBar(info);
}

namespace {

RECT WindowRect(HWND window)
{
  RECT rect {};
  GetWindowRect(window, &rect);
  return rect;
}

bool Same(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every place the main window is moved to, as its procedure learns of it.
std::vector<RECT>& Placements()
{
  static std::vector<RECT> list;
  return list;
}

LRESULT CALLBACK WatchedMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_MOVE || message == WM_SIZE)
    Placements().push_back(WindowRect(window));
  return MainWndProc(window, message, wParam, lParam);
}

constexpr RECT FULL_SCREEN { 0, 0, 240, 320 };
constexpr RECT BETWEEN_THE_BARS { 0, 26, 240, 26 + 268 };

class UserCommands : public testenv::ProgramTest {
protected:
  UserCommands()
  {
    setup = testenv::WITH_SHELL;
    starts = testenv::ProgramStart::Nothing;
  }
  void SetUp() override
  {
    ProgramTest::SetUp();
    start();
    accelerators = LoadAcceleratorsW(testenv::programInstance(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    runLoop();
    SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(WatchedMainWndProc));
    Placements().clear();
  }
  bool movedTo(const RECT& rect) const
  {
    for (const RECT& placement : Placements())
      if (Same(placement, rect))
        return true;
    return false;
  }
  void TearDown() override
  {
    failMenuBar = false;
    ProgramTest::TearDown();
  }

  // What the program's message loop does with what is queued now.
  void runLoop()
  {
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quits++;
        continue;
      }
      if (!TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
  void ctrlKey(unsigned key)
  {
    user::inject_key(VK_CONTROL, true);
    testenv::pressKey(key);
    user::inject_key(VK_CONTROL, false);
    runLoop();
  }

  // The menu bar is hidden as a user hides it: a touch with tap-and-hold
  // mode off (the stylus stays down), a key with it on.
  void hideMenuBar()
  {
    if (LensSettings.tapAndHold)
      MainWndProc(window, WM_KEYDOWN, VK_RIGHT, 0);
    else
      MainWndProc(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 120));
    runLoop();
    ASSERT_FALSE(IsWindowVisible(AppState.menuBar));
  }

  // What the modal dialog of a command finds while it is open, then the
  // dialog is closed with `closing`.
  struct DuringDialog {
    bool opened { false };
    int32_t dialogOpen { 0 };
    bool menuBarVisible { false };
  };
  void expectDialog(testenv::ScriptedInput& input, DuringDialog& seen, WPARAM closing)
  {
    input.add([this, &seen, closing] {
      HWND dialog = GetActiveWindow();
      seen.opened = dialog && dialog != window;
      seen.dialogOpen = AppState.dialogOpen;
      seen.menuBarVisible = IsWindowVisible(AppState.menuBar);
      PostMessageW(dialog, WM_COMMAND, closing, 0);
    });
  }

  bool ended() const { return !IsWindow(window) && Snapshot.memoryDC == NULL; }

  HACCEL accelerators {};
  int quits { 0 };
};

enum class Route { CtrlA, AboutButton, CommandWithHighWord };

struct AboutCase {
  int32_t tapAndHold;
  bool hideBar;
  Route route;
};

class AboutCommand : public UserCommands, public testing::WithParamInterface<AboutCase> { };

// Out of full-screen mode for the time of the box, into it again after;
// the menu bar as it was, the keyboard anchor unchanged.
TEST_P(AboutCommand, ReturnsToTheStateItFound)
{
  LensSettings.tapAndHold = GetParam().tapAndHold;
  if (GetParam().hideBar)
    hideMenuBar();
  int32_t keyX = LensState.keyX, keyY = LensState.keyY;
  bool barVisible = IsWindowVisible(AppState.menuBar);

  testenv::ScriptedInput input;
  testenv::InputScope scope(input);
  DuringDialog seen;
  expectDialog(input, seen, IDOK);
  switch (GetParam().route) {
  case Route::CtrlA:
    ctrlKey('A');
    break;
  case Route::AboutButton: {
    RECT button {};
    SendMessageW(AppState.menuBar, TB_GETITEMRECT, 3, LPARAM(&button));
    POINT centre { (button.left + button.right) / 2, (button.top + button.bottom) / 2 };
    ClientToScreen(AppState.menuBar, &centre);
    testenv::tapAt(centre.x, centre.y);
    runLoop();
    break;
  }
  case Route::CommandWithHighWord:
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_ABOUT, 0x8001), 77), 0);
    break;
  }
  runLoop();
  ASSERT_TRUE(seen.opened);
  EXPECT_TRUE(movedTo(BETWEEN_THE_BARS)) << "left full-screen mode for the box";
  ASSERT_FALSE(Placements().empty());
  EXPECT_TRUE(Same(Placements().back(), FULL_SCREEN)) << "entered it again at the end";
  EXPECT_EQ(seen.dialogOpen, 1);
  EXPECT_EQ(seen.menuBarVisible, barVisible);

  EXPECT_TRUE(IsWindow(window));
  EXPECT_NE(Snapshot.memoryDC, HDC(NULL)) << "the box's taking the activation ended the run";
  EXPECT_TRUE(Same(WindowRect(window), FULL_SCREEN));
  EXPECT_EQ(IsWindowVisible(AppState.menuBar) != 0, barVisible);
  EXPECT_EQ(LensState.keyX, keyX);
  EXPECT_EQ(LensState.keyY, keyY);
  EXPECT_EQ(AppState.dialogOpen, 0) << "the main window was activated again";
  EXPECT_EQ(quits, 0);
}

INSTANTIATE_TEST_SUITE_P(App, AboutCommand,
    testing::Values(AboutCase { 0, false, Route::CtrlA }, AboutCase { 0, true, Route::CtrlA },
        AboutCase { 1, true, Route::CtrlA }, AboutCase { 0, false, Route::AboutButton },
        AboutCase { 1, false, Route::AboutButton }, AboutCase { 0, true, Route::CommandWithHighWord }));

struct EndCase {
  int32_t tapAndHold;
  bool hideBar;
  int32_t dialogOpen;
};

class EndCommand : public UserCommands, public testing::WithParamInterface<EndCase> { };

// Ctrl+Q ends the run whether the menu bar is shown or not and whether a
// dialog was still marked open: the close destroys the window in any case.
TEST_P(EndCommand, CtrlQEndsTheRun)
{
  LensSettings.tapAndHold = GetParam().tapAndHold;
  if (GetParam().hideBar)
    hideMenuBar();
  HWND menuBar = AppState.menuBar;
  AppState.dialogOpen = GetParam().dialogOpen;
  ctrlKey('Q');
  EXPECT_TRUE(ended());
  EXPECT_FALSE(IsWindow(menuBar));
  EXPECT_EQ(quits, 1) << "both exit paths post it; the loop ends at the first";
}

INSTANTIATE_TEST_SUITE_P(App, EndCommand,
    testing::Values(EndCase { 0, false, 0 }, EndCase { 0, true, 0 }, EndCase { 1, true, 0 },
        EndCase { 0, false, 1 }, EndCase { 1, true, 1 }));

// The save dialog opens over the window in full-screen mode, and the
// window is neither moved nor the menu bar changed.
TEST_F(UserCommands, CaptureStaysInFullScreenMode)
{
  for (bool hide : { false, true }) {
    if (hide)
      hideMenuBar();
    Placements().clear();
    testenv::ScriptedInput input;
    testenv::InputScope scope(input);
    DuringDialog seen;
    expectDialog(input, seen, IDCANCEL);
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, IDM_CAPTURE, 0), 0);
    runLoop();
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(Placements().empty()) << "the window was moved";
    EXPECT_EQ(seen.dialogOpen, 1);
    EXPECT_EQ(seen.menuBarVisible, !hide);
    EXPECT_TRUE(Same(WindowRect(window), FULL_SCREEN));
    EXPECT_NE(Snapshot.memoryDC, HDC(NULL));
  }
}

// "Tools" and every command the program does not know go to DefWindowProcW,
// whose result comes back; nothing else happens.
TEST_F(UserCommands, OtherCommandsArePassedOn)
{
  for (WPARAM command : { WPARAM(IDM_TOOLS), WPARAM(40004), WPARAM(40010), WPARAM(MAKEWPARAM(IDM_TOOLS, 1)),
           WPARAM(0x10000) }) {
    EXPECT_EQ(MainWndProc(window, WM_COMMAND, command, 5), DefWindowProcW(window, WM_COMMAND, command, 5));
    runLoop();
    EXPECT_EQ(GetActiveWindow(), window) << command;
    EXPECT_EQ(AppState.dialogOpen, 0) << command;
    EXPECT_TRUE(Same(WindowRect(window), FULL_SCREEN)) << command;
    EXPECT_TRUE(IsWindowVisible(AppState.menuBar)) << command;
  }
  EXPECT_FALSE(ended());
  // The end command is known by its low word alone.
  EXPECT_EQ(MainWndProc(window, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0), 0);
  EXPECT_TRUE(ended());
}

// Without a menu bar the program still freezes the screen full-screen, and
// the accelerators still reach About and the end.
TEST_F(UserCommands, RunsWithoutAMenuBarWhenTheShellFails)
{
  ReleaseSnapshot();
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
  failMenuBar = true;
  start();
  runLoop();
  EXPECT_EQ(AppState.menuBar, HWND(NULL));
  EXPECT_EQ(FindWindowW(TOOLBARCLASSNAMEW, NULL), HWND(NULL));
  EXPECT_TRUE(Same(WindowRect(window), FULL_SCREEN));

  testenv::ScriptedInput input;
  testenv::InputScope scope(input);
  DuringDialog seen;
  expectDialog(input, seen, IDOK);
  ctrlKey('A');
  EXPECT_TRUE(seen.opened);
  EXPECT_TRUE(Same(WindowRect(window), FULL_SCREEN));
  ctrlKey('Q');
  EXPECT_TRUE(ended());
}

// Switching to another program while the Tools menu is open ends the run:
// the bar goes, the menu closes with it, and the quit reaches the loop.
TEST_F(UserCommands, DeactivationWhileTheToolsMenuIsOpenEndsTheRun)
{
  HWND menuBar = AppState.menuBar;
  RECT tools {};
  SendMessageW(menuBar, TB_GETITEMRECT, 0, LPARAM(&tools));
  POINT centre { (tools.left + tools.right) / 2, (tools.top + tools.bottom) / 2 };
  ClientToScreen(menuBar, &centre);
  bool opened = false;
  testenv::ScriptedInput input;
  testenv::InputScope scope(input);
  input.add([&] {
    opened = controls::open_popup_menu() != NULL;
    user::activate_window(shell::home_screen_window());
  });
  testenv::tapAt(centre.x, centre.y);
  runLoop();
  EXPECT_TRUE(opened);
  EXPECT_EQ(controls::open_popup_menu(), HWND(NULL));
  EXPECT_FALSE(IsWindow(menuBar));
  EXPECT_EQ(Snapshot.memoryDC, HDC(NULL));
  EXPECT_EQ(quits, 1);
}

}
