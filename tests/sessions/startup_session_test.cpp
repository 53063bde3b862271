// Whole runs of the program on a device, through the device tool.
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include "platform/device/device.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

namespace {

using testenv::compareScreens;
using testenv::Session;

class DepthSession : public testing::TestWithParam<int> { };

// The frozen image is the home screen as it was: shell, task bar and all,
// with the menu bar in view along the bottom.
TEST_P(DepthSession, ShowsTheHomeScreenFrozenAndRestoresItOnDeactivation)
{
  Session session("frozen-" + std::to_string(GetParam()));
  auto result = session.run("shot before.png\nlaunch\nshot during.png\ndeactivate\nshot after.png\n",
      { "--depth", std::to_string(GetParam()) });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  device::Image before = session.shot("before.png");
  device::Image during = session.shot("during.png");
  EXPECT_EQ(compareScreens(during, testenv::withMenuBarBand(before, during)), "");
  EXPECT_NE(compareScreens(during, before), "") << "no menu bar";
  EXPECT_EQ(compareScreens(session.shot("after.png"), before), "");
  EXPECT_NE(result.log.find("Vitrelo.exe"), std::string::npos) << result.log;
}

INSTANTIATE_TEST_SUITE_P(Sessions, DepthSession, testing::Values(16, 32));

// A first run creates the settings key and writes no value into it.
TEST(StartupSession, FirstRunCreatesTheEmptySettingsKey)
{
  Session session("first-run");
  auto result = session.run("launch\ndeactivate\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;

  device::DeviceConfig config;
  config.shell = false;
  config.folder = session.deviceFolder();
  device::configure(config);
  HKEY key = NULL;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, KEY_READ, &key), ERROR_SUCCESS);
  WCHAR name[64];
  DWORD nameLength = 64;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, NULL, NULL, NULL, NULL), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

// The lift ends a run even when no touch came before it.
TEST(StartupSession, LiftWithoutTouchEndsTheRun)
{
  Session session("lift-only");
  auto result = session.run("launch\nshot during.png\nup\nshot after.png\n", { "--no-shell" });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
}

TEST(StartupSession, ScriptEndingWhileTheProgramRunsIsAnError)
{
  Session session("ends-early");
  auto result = session.run("launch\n");
  EXPECT_NE(result.exitCode, 0);
  EXPECT_FALSE(result.errors.empty());
}

}

namespace {

// Ctrl+Q (a command with 1 in its high word) is the end command, also reached
// as a posted command; commands not handled yet and plain keys change nothing.
TEST(StartupSession, EndCommandEndsTheRun)
{
  for (const char* ending : { "key ctrl+Q", "command 1" }) {
    testenv::Session session("end-command");
    auto result = session.run(std::string("shot home.png\nlaunch\nshot start.png\ncommand 40001\nkey Q\nshot during.png\n")
            + ending + "\nshot after.png\n",
        { "--no-shell" });
    ASSERT_EQ(result.exitCode, 0) << ending << ": " << result.errors;
    EXPECT_EQ(testenv::compareScreens(session.shot("during.png"), session.shot("start.png")), "") << ending;
    EXPECT_EQ(testenv::compareScreens(session.shot("after.png"), session.shot("home.png")), "") << ending;
  }
}

}
