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

namespace {

TEST(ButtonSession, TheAssignedButtonStartsTheProgramAndTheOthersTheirOwnCommand)
{
  testenv::Session session("assigned-button");
  // The assignment is made in this process but on the session's own device folder, so the scripted
  // run below finds it when the buttons are pressed.
  device::DeviceConfig config;
  config.shell = false;
  config.folder = session.deviceFolder();
  device::configure(config);
  shell::create_default_button_keys();
  AppState.instance = testenv::programInstance();
  // The setting counts from zero, the script and the log from one: 2 here is the button pressed as
  // "button 3".
  LensSettings.button = 2;
  ApplyButtonChoice();

  // Button 1 keeps its calendar command, which this device cannot start; the deactivation ends the
  // program that button 3 started, which gives the exit line.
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

}
