#include "app/app_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

namespace {

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(window, message, wParam, lParam);
}

// The window is created visible and so comes to the front: of two made in a row, the second is the
// foreground window.
HWND CreatePlainWindow(LPCWSTR className, LPCWSTR title)
{
  WNDCLASSW windowClass {};
  windowClass.lpfnWndProc = PlainWindowProc;
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, title, WS_VISIBLE, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
}

// Takes messages off the queue without dispatching them, up to the first WM_QUIT. What stood
// before it is lost and what follows stays queued, so a second call can answer differently.
bool QuitPosted()
{
  MSG msg;
  while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT)
      return true;
  return false;
}

class Startup : public testenv::ProgramTest {
protected:
  Startup() { starts = testenv::ProgramStart::Nothing; }
};

// A running instance is recognised by class and title together; it is brought
// forward and no window of the new process is made.
TEST_F(Startup, SecondInstanceBringsTheRunningWindowForward)
{
  HWND running = CreatePlainWindow(u"VITRELO", u"Vitrelo");
  HWND other = CreatePlainWindow(u"Other", u"Other");
  // Without this precondition the foreground check at the end could pass though StartInstance had
  // done nothing.
  ASSERT_EQ(GetForegroundWindow(), other);
  EXPECT_FALSE(StartInstance(testenv::programInstance(), SW_SHOW));
  EXPECT_EQ(AppState.mainWindow, HWND(NULL));
  EXPECT_EQ(GetForegroundWindow(), running);
}

// (A window of the program's class with another title would need another
// process; within one, the class would be taken.)
TEST_F(Startup, ARunningWindowNeedsBothClassAndTitle)
{
  CreatePlainWindow(u"NotVitrelo", u"Vitrelo");
  start();
  EXPECT_NE(window, HWND(NULL));
  RECT rect {};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 240);
  EXPECT_EQ(rect.bottom, 320);
}

TEST_F(Startup, FirstRunLoadsTheDefaults)
{
  start();
  EXPECT_EQ(LensState.screenWidth, 240);
  EXPECT_EQ(LensState.screenHeight, 320);
  EXPECT_NE(AppState.settingsKey, HKEY(NULL));
  EXPECT_EQ(LensState.keyX | LensState.keyY, 0);
}

struct LeaveCase {
  int width, height;
  RECT expected;
};

class LeaveFullScreenSizes : public testenv::ProgramTest, public testing::WithParamInterface<LeaveCase> {
protected:
  LeaveFullScreenSizes()
  {
    setup = { GetParam().width, GetParam().height };
    starts = testenv::ProgramStart::Nothing;
  }
};

// The band between the task bar and the menu bar.
TEST_P(LeaveFullScreenSizes, PlacesTheWindowBetweenTheBars)
{
  start();
  LeaveFullScreen();
  RECT rect {};
  GetWindowRect(AppState.mainWindow, &rect);
  EXPECT_EQ(rect.left, GetParam().expected.left);
  EXPECT_EQ(rect.top, GetParam().expected.top);
  EXPECT_EQ(rect.right, GetParam().expected.right);
  EXPECT_EQ(rect.bottom, GetParam().expected.bottom);
}

// Both bars keep a height of 26 on either screen: 26 + 268 = 294 leaves 26 of 320, and 26 + 588 =
// 614 leaves 26 of 640.
INSTANTIATE_TEST_SUITE_P(App, LeaveFullScreenSizes,
    testing::Values(LeaveCase { 240, 320, { 0, 26, 240, 26 + 268 } }, LeaveCase { 480, 640, { 0, 26, 480, 26 + 588 } }));

struct ActivateCase {
  WPARAM wParam;
  int32_t dialogOpenBefore;
  bool quits;
  int32_t dialogOpenAfter;
};

class ActivationStates : public testenv::ProgramTest, public testing::WithParamInterface<ActivateCase> { };

TEST_P(ActivationStates, EndOnlyOnDeactivationWithoutADialog)
{
  AppState.dialogOpen = GetParam().dialogOpenBefore;
  EXPECT_EQ(MainWndProc(window, WM_ACTIVATE, GetParam().wParam, 12345), 0);
  EXPECT_EQ(QuitPosted(), GetParam().quits);
  EXPECT_EQ(Snapshot.memoryDC == NULL, GetParam().quits);
  EXPECT_EQ(AppState.dialogOpen, GetParam().dialogOpenAfter);
}

// Only the low word of wParam decides: 0x00010000 with WA_INACTIVE ends the run like plain
// WA_INACTIVE. Either kind of activation turns dialogOpen from 1 to 0, while a low word of 3, no
// known state, leaves it at 1.
INSTANTIATE_TEST_SUITE_P(App, ActivationStates,
    testing::Values(ActivateCase { WA_INACTIVE, 0, true, 0 }, ActivateCase { WA_INACTIVE, 1, false, 1 },
        ActivateCase { 0x00010000 | WA_INACTIVE, 0, true, 0 }, ActivateCase { WA_ACTIVE, 1, false, 0 },
        ActivateCase { WA_CLICKACTIVE, 1, false, 0 }, ActivateCase { WA_ACTIVE, 0, false, 0 },
        ActivateCase { 3, 1, false, 1 }, ActivateCase { 0x00020003, 1, false, 1 }));

// The end command's path: deactivation runs the exit steps, the close
// destroys the window and runs them again; the second release and the second
// destroy of the menu bar change nothing, and one quit ends the loop.
TEST_F(Startup, DeactivationThenCloseEndsOnce)
{
  start();
  testenv::pumpMessages();
  SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, LPARAM(window));
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Snapshot.memoryDC, HDC(NULL));
  EXPECT_EQ(Snapshot.bitmap, HBITMAP(NULL));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(Startup, CloseWithADialogOpenStillEnds)
{
  start();
  testenv::pumpMessages();
  AppState.dialogOpen = 1;
  SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, LPARAM(window));
  EXPECT_NE(Snapshot.memoryDC, HDC(NULL));
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(QuitPosted());
}

}
