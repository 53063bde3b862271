// The script runner in this process, on the home screen: a window of the
// test's own covers the screen and records the stylus messages it gets.
#include "tests/support/program_env.h"
#include "tools/vitrelo-device/runner.h"

#include "platform/shell/button_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

std::vector<MSG> stylusMessages;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP)
    stylusMessages.push_back(MSG { window, message, wParam, lParam, 0, {} });
  return DefWindowProcW(window, message, wParam, lParam);
}

// Runs the script on the home screen (button 1 names a program the device
// does not know, so the program never starts).
int runOnTheHomeScreen(const std::string& script)
{
  shell::create_default_button_keys();
  device_tool::ParsedScript parsed = device_tool::parse_script("button 1\n" + script);
  EXPECT_FALSE(parsed.error);
  std::unique_ptr<FILE, int (*)(FILE*)> log(std::tmpfile(), std::fclose);
  device_tool::SessionLog sessionLog(log.get());
  device_tool::EventList events(std::move(parsed.events));
  device_tool::Runner runner(events, "test script", testenv::programInstance(), sessionLog);
  return runner.run();
}

// An `up` line has no point of its own: the stylus lifts where it was.
TEST(Runner, TheStylusLiftsWhereItLastWas)
{
  testenv::freshDevice();
  WNDCLASSW windowClass {};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = u"Recorder";
  RegisterClassW(&windowClass);
  HWND recorder = CreateWindowExW(WS_EX_TOPMOST, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, NULL,
      NULL, NULL, NULL);
  ASSERT_NE(recorder, HWND(NULL));
  stylusMessages.clear();

  EXPECT_EQ(runOnTheHomeScreen("down 100 150\nmove 120 160\nup\n"), 0);
  ASSERT_EQ(stylusMessages.size(), 3u);
  EXPECT_EQ(stylusMessages[2].message, UINT(WM_LBUTTONUP));
  EXPECT_EQ(stylusMessages[2].lParam, MAKELPARAM(120, 160));
  DestroyWindow(recorder);
}

}
