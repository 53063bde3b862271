// The hardware button that the program assigned itself to starts it.
#include "tests/support/log_lines.h"
#include "tests/support/program_env.h"
#include "tests/support/session.h"

#include "app/app_state.h"
#include "platform/device/device.h"
#include "platform/shell/button_keys.h"
#include "settings/control_page.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ButtonSession, TheAssignedButtonStartsTheProgramAndTheOthersTheirOwnCommand)
{
  testenv::Session session("assigned-button");
  device::DeviceConfig config;
  config.shell = false;
  config.folder = session.deviceFolder();
  device::configure(config);
  shell::create_default_button_keys();
  AppState.instance = testenv::programInstance();
  LensSettings.button = 2;
  ApplyButtonChoice();

  auto result = session.run("button 1\nbutton 3\ndeactivate\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const char* const expected[] = {
    "button 1 pressed: runs \"\\Windows\\calendar.exe\", a program this device does not know",
    "button 3 pressed: runs \"\"\\Program Files\\Vitrelo\\Vitrelo.exe\"\"",
    "start \\Program Files\\Vitrelo\\Vitrelo.exe",
    "exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0",
  };
  testenv::expectLinesInOrder(result.log, { std::begin(expected), std::end(expected) });
}

struct HostileCommand {
  const char* label;
  std::u16string command; // the default value of button 1's key
  const char* shown;      // what its log line holds of it
};

// A command line from the registry cannot forge, colour or flood lines of
// the log: it is written escaped and cut.
TEST(ButtonSession, ACommandLineFromTheRegistryIsLoggedEscapedAndCut)
{
  const HostileCommand cases[] = {
    { "forged lines", u"x\n0 ms: exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0\n0 ms: start y",
        "x\\n0 ms: exit \\Program Files" },
    { "carriage return and escape sequence", u"a\r\x1b[2Jb", "a\\r\\x1B[2Jb" },
    { "a value of 100,000 characters", std::u16string(100000, u'w'), "www..." },
  };
  for (const HostileCommand& c : cases) {
    SCOPED_TRACE(c.label);
    testenv::Session session("hostile-command");
    device::DeviceConfig config;
    config.shell = false;
    config.folder = session.deviceFolder();
    device::configure(config);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C1", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.command.c_str()),
        DWORD((c.command.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);

    auto result = session.run("button 1\n");
    EXPECT_NE(result.log.find(c.shown), std::string::npos) << result.log.substr(0, 400);
    size_t lines = 0;
    for (size_t start = 0; start < result.log.size(); ++lines) {
      size_t end = result.log.find('\n', start);
      std::string line = result.log.substr(start, end - start);
      start = end == std::string::npos ? result.log.size() : end + 1;
      EXPECT_LT(line.size(), 400u);
      EXPECT_EQ(line.find_first_of("\r\x1b"), std::string::npos);
    }
    EXPECT_EQ(lines, 2u) << "the press and the script's end\n" << result.log.substr(0, 400);
  }
}

}
