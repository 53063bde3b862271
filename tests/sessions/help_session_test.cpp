// Help through the device tool: the help viewer's window on the device's
// screen, opened from the program, the Options sheet's link and the Start
// menu, scrolled, its links followed or refused, and closed by its OK with
// the screen as it was before.
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include "platform/core/shell_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using testenv::compareScreens;
using testenv::Session;

struct Screen {
  int width;
  int height;
};

std::string sizeName(const Screen& screen) { return std::to_string(screen.width) + "x" + std::to_string(screen.height); }
std::string tap(int x, int y) { return "down " + std::to_string(x) + " " + std::to_string(y) + "\nup\n"; }
std::string okOf(const Screen& screen) { return tap(screen.width - 17, 13); }
std::string helpLinkOf(const Screen& screen) { return tap(122, screen.height - 31); }
const std::string OPEN_OPTIONS = "command 40005\n";
const std::string TAP_START = "down 20 12\nup\n";
const std::string TAP_START_MENU_HELP = "down 40 59\nup\n";

// The log without its device-time stamps.
std::string withoutTimes(const std::string& log) { return std::regex_replace(log, std::regex("(^|\n)[0-9]+ ms: "), "$1"); }

device::Image golden(const std::string& name)
{
  std::filesystem::path path = std::filesystem::path(VITRELO_SOURCE_DIR) / "tests/sessions/golden" / name;
  device::ImageReadResult read = device::read_image_file(path);
  EXPECT_TRUE(read) << read.error;
  return read.image;
}

const uint8_t* pixel(const device::Image& image, int x, int y)
{
  return &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
}

// Empty when `moved` shows, in the viewer's window, the page of `first`
// scrolled down by `rows` (the scroll mark along the right edge and the
// input-panel button's corner aside); else the first pixel that differs.
std::string scrolledBy(const device::Image& moved, const device::Image& first, int rows)
{
  const int top = platform::TASK_BAR_HEIGHT, bottom = first.height - platform::INPUT_PANEL_BUTTON_HEIGHT;
  for (int y = top; y + rows < bottom; ++y)
    for (int x = 0; x < first.width - 4; ++x)
      if (!std::equal(pixel(moved, x, y), pixel(moved, x, y) + 3, pixel(first, x, y + rows)))
        return "differs at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

// Empty when the two agree everywhere but in the input-panel button's corner.
std::string sameButTheButton(const device::Image& actual, const device::Image& expected)
{
  const int left = expected.width - platform::INPUT_PANEL_BUTTON_WIDTH;
  const int top = expected.height - platform::INPUT_PANEL_BUTTON_HEIGHT;
  if (actual.width != expected.width || actual.height != expected.height)
    return "sizes differ";
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if ((x < left || y < top) && !std::equal(pixel(actual, x, y), pixel(actual, x, y) + 3, pixel(expected, x, y)))
        return "differs at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

const std::string HELP_START = "start \\Windows\\PegHelp.exe, command line \"file:Vitrelo.htm\"\n";
const std::string SHOWS = "help viewer: shows \\Windows\\Vitrelo.htm on the device's screen\n";

class HelpSession : public testing::TestWithParam<Screen> { };

// The page as reviewed, over the sheet; a drag and the keys move it by as
// many rows; OK gives back the sheet exactly as it was.
TEST_P(HelpSession, OpensFromTheOptionsLinkScrollsAndClosesBackToTheSheet)
{
  const Screen screen = GetParam();
  Session session("help-options-" + sizeName(screen));
  auto result = session.run("launch\n" + OPEN_OPTIONS + "shot sheet.png\n" + helpLinkOf(screen) + "shot viewer.png\n"
          + "down 100 250\nmove 100 200\nmove 100 150\nup\nshot dragged.png\n"
          + "key DOWN\nkey DOWN\nkey DOWN\nkey UP\nshot keys.png\n" + okOf(screen) + "shot back.png\n"
          + okOf(screen) + "key ctrl+Q\n",
      { "--size", sizeName(screen) });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(withoutTimes(result.log),
      "start \\Program Files\\Vitrelo\\Vitrelo.exe, command line \"\"\n" + HELP_START + SHOWS
          + "exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0\n");
  device::Image viewer = session.shot("viewer.png");
  EXPECT_EQ(compareScreens(viewer, golden("help_" + sizeName(screen) + ".png")), "")
      << "the screen was written to " << session.file("viewer.png");
  EXPECT_EQ(scrolledBy(session.shot("dragged.png"), viewer, 100), "");
  EXPECT_EQ(scrolledBy(session.shot("keys.png"), viewer, 100 + 2 * 18), "");
  EXPECT_EQ(compareScreens(session.shot("back.png"), session.shot("sheet.png")), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, HelpSession, testing::Values(Screen { 240, 320 }, Screen { 480, 640 }),
    [](const testing::TestParamInfo<Screen>& info) { return sizeName(info.param); });

// After the run, on the home screen: the same page from the Start menu, and
// the home screen again after OK.
TEST(HelpSessions, OpensFromTheStartMenuAndClosesToTheHomeScreen)
{
  const Screen screen { 240, 320 };
  Session session("help-start-menu");
  auto result = session.run("launch\nkey ctrl+Q\nshot home.png\n" + TAP_START + TAP_START_MENU_HELP
      + "shot viewer.png\nkey DOWN\n" + okOf(screen) + "shot back.png\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(withoutTimes(result.log),
      "start \\Program Files\\Vitrelo\\Vitrelo.exe, command line \"\"\n"
      "exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0\n"
          + HELP_START + SHOWS);
  EXPECT_EQ(sameButTheButton(session.shot("viewer.png"), golden("help_240x320.png")), "");
  EXPECT_EQ(compareScreens(session.shot("back.png"), session.shot("home.png")), "");
}

// The program's own help (WM_HELP) shows the viewer, which takes the
// activation from the program's window: that ends the run, as any other
// window taking it does. Later helps find no program.
TEST(HelpSessions, TheProgramsHelpShowsTheViewerAndTheRunEnds)
{
  Session session("help");
  auto result = session.run("help\nlaunch\nhelp\nhelp\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(withoutTimes(result.log),
      "start \\Program Files\\Vitrelo\\Vitrelo.exe, command line \"\"\n" + HELP_START + SHOWS
          + "exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0\n");
  EXPECT_EQ(testenv::readText(session.deviceFolder() / "Windows" / "Vitrelo.htm"),
      testenv::readText(std::string(VITRELO_SOURCE_DIR) + "/docs/Vitrelo.htm"));
}

// A device whose help page the user has changed: its links lead to a second
// page of \Windows, which is shown, and outside, which is refused.
TEST(HelpSessions, FollowsLinksToWindowsPagesAndRefusesOutsideLinks)
{
  const Screen screen { 240, 320 };
  Session session("help-links");
  std::filesystem::path windows = session.deviceFolder() / "Windows";
  std::filesystem::create_directories(windows);
  const char* hrefs[] = { "Second.htm", "http://example.com/help.htm", "file:\\My Documents\\Mine.htm", "..\\Second.htm" };
  std::ofstream page(windows / "Vitrelo.htm");
  page << "<title>Links</title><body style=\"margin:0\">";
  for (const char* href : hrefs)
    page << "<a style=\"display:block;height:30px\" href=\"" << href << "\">" << href << "</a>";
  page.close();
  std::ofstream(windows / "Second.htm") << "<title>Second page</title><body style=\"margin:0\">"
                                           "<a style=\"display:block;height:30px\" href=\"VITRELO.HTM\">back</a>";
  auto link = [](int index) { return tap(60, platform::TASK_BAR_HEIGHT + 30 * index + 15); };
  auto result = session.run("launch\n" + OPEN_OPTIONS + "shot sheet.png\n" + helpLinkOf(screen) + "shot links.png\n"
      + link(1) + link(2) + link(3) + "shot refused.png\n" + link(0) + "shot second.png\n" + link(0)
      + "shot again.png\n" + okOf(screen) + "shot back.png\n" + okOf(screen) + "key ctrl+Q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(withoutTimes(result.log),
      "start \\Program Files\\Vitrelo\\Vitrelo.exe, command line \"\"\n" + HELP_START + SHOWS
          + "help viewer: refuses the link \"http://example.com/help.htm\": it leads outside \\Windows\n"
            "help viewer: refuses the link \"file:\\My Documents\\Mine.htm\": it leads outside \\Windows\n"
            "help viewer: refuses the link \"..\\Second.htm\": it leads outside \\Windows\n"
            "help viewer: shows \\Windows\\Second.htm on the device's screen\n"
          + SHOWS + "exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0\n");
  // A refused link leaves the page as it was; the second page has a
  // caption and a page of its own; back on the first, it is as before.
  EXPECT_EQ(compareScreens(session.shot("refused.png"), session.shot("links.png")), "");
  EXPECT_NE(compareScreens(session.shot("second.png"), session.shot("links.png")), "");
  EXPECT_EQ(compareScreens(session.shot("again.png"), session.shot("links.png")), "");
  EXPECT_EQ(compareScreens(session.shot("back.png"), session.shot("sheet.png")), "");
}

}
