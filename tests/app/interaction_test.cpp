#include "app/app_state.h"
#include "app/main_window.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/gdi/stats.h"
#include "platform/shell/shell_windows.h"
#include "platform/user/input.h"
#include "settings/settings.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

namespace {

class Interaction : public testenv::ProgramTest {
protected:
  Interaction() { setup = testenv::WITH_SHELL; }
  void key(WPARAM code) { MainWndProc(window, WM_KEYDOWN, code, 0); }
  void touch(WORD x, WORD y) { MainWndProc(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
};

struct ClampCase {
  int32_t keyX, keyY;
  WPARAM code;
  int32_t expectedX, expectedY;
};

class KeyClamping : public Interaction, public testing::WithParamInterface<ClampCase> { };

// The keyboard anchor stays within 0 to the screen size, inclusive.
TEST_P(KeyClamping, StepsAndClamps)
{
  LensSettings.tapAndHold = 1;
  LensState.keyX = GetParam().keyX;
  LensState.keyY = GetParam().keyY;
  key(GetParam().code);
  EXPECT_EQ(LensState.keyX, GetParam().expectedX);
  EXPECT_EQ(LensState.keyY, GetParam().expectedY);
}

INSTANTIATE_TEST_SUITE_P(App, KeyClamping,
    testing::Values(ClampCase { 238, 10, VK_RIGHT, 240, 10 }, ClampCase { 240, 10, VK_RIGHT, 240, 10 },
        ClampCase { 3, 10, VK_LEFT, 0, 10 }, ClampCase { 10, 318, VK_DOWN, 10, 320 },
        ClampCase { 10, 2, VK_UP, 10, 0 }, ClampCase { 10, 20, 'A', 10, 20 },
        ClampCase { 40000, 65535, 'A', 240, 320 }));

// Stylus positions are two unsigned 16-bit halves, never negative.
TEST_F(Interaction, StylusCoordinatesAreUnsigned)
{
  LensSettings.tapAndHold = 0;
  touch(0x8000, 0xFFFF);
  EXPECT_EQ(LensState.anchorX, 32768);
  EXPECT_EQ(LensState.keyY, 65535);
  LensSettings.tapAndHold = 1;
  key(VK_LEFT);
  EXPECT_EQ(LensState.keyX, 240);
  EXPECT_EQ(LensState.keyY, 320);
}

TEST_F(Interaction, TouchHidesTheShellWindowsAndCoversTheScreen)
{
  ASSERT_NE(AppState.inputPanelButton, HWND(NULL));
  ASSERT_NE(AppState.taskBar, HWND(NULL));
  touch(100, 150);
  EXPECT_FALSE(IsWindowVisible(AppState.inputPanelButton));
  EXPECT_FALSE(IsWindowVisible(AppState.taskBar));
  EXPECT_EQ(LensState.stylusDown, 1);
}

TEST_F(Interaction, KeysDoNothingOutsideTapAndHoldMode)
{
  LensSettings.tapAndHold = 0;
  gdi::reset_pixels_written();
  for (WPARAM code : { WPARAM(VK_RIGHT), WPARAM(VK_RETURN), WPARAM('A') })
    key(code);
  EXPECT_EQ(gdi::pixels_written(), 0u);
  EXPECT_NE(Snapshot.memoryDC, HDC(NULL));
}

// After the exit steps, late stylus and key messages draw nothing, read no
// snapshot and do not bring full-screen mode back.
TEST_F(Interaction, EnterEndsTheRunAndLaterInputDrawsNothing)
{
  LensSettings.tapAndHold = 1;
  key(VK_RETURN);
  EXPECT_EQ(LensState.stylusDown, 0);
  EXPECT_EQ(Snapshot.memoryDC, HDC(NULL));
  RECT band {};
  GetWindowRect(window, &band);
  EXPECT_EQ(band.top, 26);

  gdi::reset_pixels_written();
  touch(50, 50);
  MainWndProc(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 60));
  key(VK_RIGHT);
  MainWndProc(window, WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
  EXPECT_EQ(gdi::pixels_written(), 0u);
  RECT after {};
  GetWindowRect(window, &after);
  EXPECT_EQ(after.top, 26);
  EXPECT_TRUE(IsWindowVisible(AppState.taskBar));
}

// While the shell watches a touch for tap and hold, another window takes the
// activation; then the stylus is lifted.
class DeactivationDuringTheHold final : public device::InputSource {
public:
  std::optional<bool> run_until_input(std::optional<device::Milliseconds>) override
  {
    if (m_step++ == 0)
      user::activate_window(shell::home_screen_window());
    else
      user::inject_stylus(user::StylusAction::Up, 50, 50);
    return true;
  }

private:
  int m_step { 0 };
};

// The exit steps ran inside the gesture wait: the touch must not bring
// full-screen mode back afterwards, which would leave the bars hidden.
TEST_F(Interaction, DeactivationDuringTheHoldLeavesTheBarsShown)
{
  LensSettings.tapAndHold = 1;
  DeactivationDuringTheHold input;
  device::set_input_source(&input);
  touch(50, 50);
  device::set_input_source(nullptr);
  EXPECT_EQ(Snapshot.memoryDC, HDC(NULL));
  EXPECT_TRUE(IsWindowVisible(AppState.taskBar));
  EXPECT_TRUE(IsWindowVisible(AppState.inputPanelButton));
  RECT band {};
  GetWindowRect(window, &band);
  EXPECT_EQ(band.top, 26);
}

TEST_F(Interaction, MovesBeforeATouchDoNothing)
{
  gdi::reset_pixels_written();
  MainWndProc(window, WM_MOUSEMOVE, 0, MAKELPARAM(60, 60));
  EXPECT_EQ(gdi::pixels_written(), 0u);
}

}
