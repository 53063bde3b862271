// A program that has ended runs no more code: its windows go without a
// message reaching their procedures.
#include "platform/user/input.h"
#include "tests/support/program_env.h"

#include <gtest/gtest.h>

#include <string_view>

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

HWND madeByHandler = nullptr;

LRESULT CALLBACK MakingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_USER)
    madeByHandler = CreateWindowExW(0, u"Made", u"Made", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message another process sends runs as the window's own process: a
// window its procedure makes then is that process's, and goes with it.
TEST(ProcessEnd, WhatAProcedureMakesForAnotherProcessesMessageIsItsOwn)
{
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
  for (const WCHAR* name : { u"Maker", u"Made" }) {
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = std::u16string_view(name) == u"Maker" ? MakingProc : DefWindowProcW;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
  }
  user::set_current_process(1);
  HWND maker = CreateWindowExW(0, u"Maker", u"Maker", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  user::set_current_process(0);
  SendMessageW(maker, WM_USER, 0, 0);
  EXPECT_EQ(user::current_process(), 0) << "the sender's process again after the call";
  ASSERT_TRUE(IsWindow(madeByHandler));
  user::destroy_process_windows(1);
  EXPECT_FALSE(IsWindow(maker));
  EXPECT_FALSE(IsWindow(madeByHandler));
}

}
