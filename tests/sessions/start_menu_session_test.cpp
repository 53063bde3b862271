// The task bar's Start menu after the program ended: a tap on Start opens
// it, a tap on an entry starts that program, a tap elsewhere closes it.
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include "platform/shell/start_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testenv::compareScreens;
using testenv::Session;

constexpr const char* PROGRAM_START = "start \\Program Files\\Vitrelo\\Vitrelo.exe";
constexpr const char* HELP_START = "start \\Windows\\PegHelp.exe, command line \"file:Vitrelo.htm\"";

// A script line tapping the middle of an entry of the open menu.
std::string tap_entry(int entry)
{
  RECT rect = shell::start_menu_entry_rect(entry);
  return "down " + std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2)
      + "\nup\n";
}

const std::string TAP_START = "down 20 12\nup\n";
// A touch and a lift: the default run ends.
const std::string RUN_THROUGH = "down 100 150\nshot lens.png\nup\n";

size_t count(const std::string& text, const std::string& part)
{
  size_t found = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++found;
  return found;
}

// The program runs again as a new process would: its second run shows the
// same lens for the same touch as its first.
TEST(StartMenuSession, TheProgramsEntryStartsTheProgramAgain)
{
  Session session("start-menu-again");
  std::string script = "launch\n" + RUN_THROUGH + "shot home.png\n" + TAP_START + "shot menu.png\n" + tap_entry(0)
      + "down 100 150\nshot lens-again.png\nup\nshot home-again.png\n";
  testenv::SessionResult result = session.run(script);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(count(result.log, PROGRAM_START), 2u) << result.log;
  EXPECT_EQ(count(result.log, "exit code 0"), 2u) << result.log;
  EXPECT_EQ(compareScreens(session.shot("lens-again.png"), session.shot("lens.png")), "");
  EXPECT_EQ(compareScreens(session.shot("home-again.png"), session.shot("home.png")), "");
  // The menu is drawn below Start, over the home screen, and nowhere else.
  device::Image home = session.shot("home.png"), menu = session.shot("menu.png");
  RECT first = shell::start_menu_entry_rect(0), last = shell::start_menu_entry_rect(1);
  ASSERT_NE(compareScreens(menu, home), "");
  for (int y = 0; y < home.height; ++y)
    for (int x = 0; x < home.width; ++x) {
      bool inside = x >= first.left - 1 && x <= first.right && y >= first.top - 1 && y <= last.bottom;
      size_t at = (size_t(y) * size_t(home.width) + size_t(x)) * 3;
      if (!inside) {
        ASSERT_TRUE(std::equal(&menu.rgb[at], &menu.rgb[at + 3], &home.rgb[at])) << x << "," << y;
      }
    }
}

struct TapCase {
  const char* name;
  std::string taps; // after the menu was opened
  size_t program_starts;
  size_t help_starts;
};

// What ends the open menu; the screen afterwards is the home screen again.
TEST(StartMenuSession, EachTapEndsTheMenuAsItShould)
{
  const TapCase cases[] = {
    // The help viewer's window, closed by its OK.
    { "help", tap_entry(1) + "down 223 13\nup\n", 1, 1 },
    { "elsewhere", "down 200 200\nup\n", 1, 0 },
    { "start-again", TAP_START, 1, 0 },
    { "slid-off", "down 30 40\nmove 200 200\nup\n", 1, 0 },
    // Closed, it opens again.
    { "closed-then-reopened", "down 200 200\nup\n" + TAP_START + tap_entry(0) + RUN_THROUGH, 2, 0 },
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(std::string("start-menu-") + c.name);
    testenv::SessionResult result
        = session.run("launch\n" + RUN_THROUGH + "shot home.png\n" + TAP_START + c.taps + "shot after.png\n");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(count(result.log, PROGRAM_START), c.program_starts) << result.log;
    EXPECT_EQ(count(result.log, HELP_START), c.help_starts) << result.log;
    EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("home.png")), "");
  }
}

}
