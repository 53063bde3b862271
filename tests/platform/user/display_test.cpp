// The window system over a display: the display's input reaches the windows
// as messages, the top-level windows are reported to it before each wait,
// and an exhausted input ends the program's loop as a quit request does.
#include "platform/device/device.h"
#include "platform/user/window_tree.h"
#include "platform/win32/user.h"
#include "tests/support/recording_display.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using device::InputEvent;
using device::InputKind;
using testenv::RecordingDisplay;

class WindowsOnADisplay : public testing::Test {
protected:
  void SetUp() override
  {
    auto owned = std::make_unique<RecordingDisplay>(240, 320);
    display = owned.get();
    device::configure(config(), std::move(owned));
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = u"OnTheDisplay";
    ASSERT_NE(RegisterClassW(&window_class), 0);
    window = CreateWindowExW(0, u"OnTheDisplay", u"Shown", WS_VISIBLE, 10, 20, 100, 50, nullptr, nullptr, nullptr,
        nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { device::configure(config()); }

  static device::DeviceConfig config()
  {
    device::DeviceConfig config;
    config.shell = false;
    config.folder = std::string(VITRELO_TEST_TMP) + "/display-user";
    return config;
  }

  // Every message up to the quit, and what GetMessageW answered for it.
  std::vector<MSG> messages_until_quit()
  {
    std::vector<MSG> messages;
    MSG msg {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.hwnd == window && msg.message != WM_PAINT)
        messages.push_back(msg);
      DispatchMessageW(&msg);
    }
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    return messages;
  }

  RecordingDisplay* display { nullptr };
  HWND window { nullptr };
};

TEST_F(WindowsOnADisplay, InputFromTheDisplayBecomesMessages)
{
  display->batches.push_back({ InputEvent { InputKind::StylusDown, 30, 40, 0 }, InputEvent { InputKind::StylusUp, 30, 40, 0 } });
  display->batches.push_back({ InputEvent { InputKind::KeyDown, 0, 0, VK_RETURN }, InputEvent { InputKind::Character, 0, 0, u'x' } });
  std::vector<MSG> got = messages_until_quit();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(got[0].lParam, MAKELPARAM(20, 20)) << "client coordinates";
  EXPECT_EQ(got[1].message, UINT(WM_LBUTTONUP));
  EXPECT_EQ(got[2].message, UINT(WM_KEYDOWN));
  EXPECT_EQ(got[2].wParam, WPARAM(VK_RETURN));
  EXPECT_EQ(got[3].message, UINT(WM_CHAR));
  EXPECT_EQ(got[3].wParam, WPARAM(u'x'));

  // The run has ended: every later wait ends the loop at once.
  MSG msg {};
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(device::input_ended(), "test display: no more input");
}

TEST_F(WindowsOnADisplay, TopLevelWindowsAreReportedBeforeEachWaitAsTheyChange)
{
  display->batches.push_back({});
  device::wait_for_input(std::nullopt);
  auto id = uintptr_t(window);
  ASSERT_TRUE(display->windows.count(id));
  const device::TopLevelWindow& shown = display->windows[id];
  EXPECT_EQ(shown.class_name, u"OnTheDisplay");
  EXPECT_EQ(shown.title, u"Shown");
  EXPECT_EQ(shown.rect, (device::ScreenRect { 10, 20, 110, 70 }));
  EXPECT_TRUE(shown.visible);
  EXPECT_FALSE(display->presents.empty()) << "the window's paint reached the display";

  int changes = display->changes;
  display->batches.push_back({});
  device::wait_for_input(std::nullopt);
  EXPECT_EQ(display->changes, changes) << "nothing changed, nothing reported";

  SetWindowTextW(window, u"Renamed");
  MoveWindow(window, 0, 30, 60, 60, FALSE);
  display->batches.push_back({});
  device::wait_for_input(std::nullopt);
  EXPECT_EQ(display->windows[id].title, u"Renamed");
  EXPECT_EQ(display->windows[id].rect, (device::ScreenRect { 0, 30, 60, 90 }));

  DestroyWindow(window);
  display->batches.push_back({});
  device::wait_for_input(std::nullopt);
  EXPECT_EQ(display->windows.count(id), 0u);
  EXPECT_EQ(display->destructions, 1);
}

TEST_F(WindowsOnADisplay, PixelsAMoveCarriesAlongArePresented)
{
  display->batches.push_back({});
  device::wait_for_input(std::nullopt); // the window's first paint is shown
  display->presents.clear();

  // Moved without a class that repaints it: only the newly visible strip is
  // painted, the rest is the old pixels copied on the screen.
  MoveWindow(window, 40, 20, 100, 50, TRUE);
  display->batches.push_back({});
  device::wait_for_input(std::nullopt);
  ASSERT_FALSE(display->presents.empty());
  int left = 240, right = 0;
  for (const auto& present : display->presents)
    for (const device::ScreenRect& rect : present) {
      left = std::min(left, rect.left);
      right = std::max(right, rect.right);
    }
  EXPECT_LE(left, 40) << "the copied part reached the display";
  EXPECT_GE(right, 140);
}

}
