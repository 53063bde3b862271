// A program that has ended runs no more code: its windows go without a
// message reaching their procedures.
#include "platform/user/input.h"
#include "tests/support/program_env.h"

#include <gtest/gtest.h>

namespace {

int messagesSeen = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  ++messagesSeen;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(ProcessEnd, DestroysTheWindowsWithoutCallingThem)
{
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
  user::set_current_process(1);
  WNDCLASSW windowClass {};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.lpszClassName = u"Ended";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, u"Ended", u"Ended", WS_VISIBLE, 0, 0, 240, 320, NULL, NULL, NULL, NULL);
  user::set_current_process(0);
  ASSERT_TRUE(IsWindow(window));
  messagesSeen = 0;
  user::destroy_process_windows(1);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(messagesSeen, 0);
}

}
