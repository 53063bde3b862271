// Help through the device tool: the shell's Help reaches the program as
// WM_HELP and each one starts the help viewer on the program's page.
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using testenv::Session;

// The log without its device-time stamps.
std::string withoutTimes(const std::string& log) { return std::regex_replace(log, std::regex("(^|\n)[0-9]+ ms: "), "$1"); }

TEST(HelpSession, EachHelpStartsTheViewerOnThePage)
{
  Session session("help");
  // Help on the home screen and after the run finds no program; the
  // program stays running through each help.
  auto result = session.run("help\nlaunch\nhelp\ndown 100 100\nhelp\nhelp\nup\nhelp\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const std::string start = "start \\Windows\\PegHelp.exe, command line \"file:Vitrelo.htm\"\n"
                            "help viewer: shows \\Windows\\Vitrelo.htm (the host's browser is not used on this device)\n";
  EXPECT_EQ(withoutTimes(result.log),
      "start \\Program Files\\Vitrelo\\Vitrelo.exe, command line \"\"\n" + start + start + start
          + "exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0\n");
  EXPECT_EQ(testenv::readText(session.deviceFolder() / "Windows" / "Vitrelo.htm"),
      testenv::readText(std::string(VITRELO_SOURCE_DIR) + "/docs/Vitrelo.htm"));
}

}
