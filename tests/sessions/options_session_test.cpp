// The Options sheet through the device tool, tapped as a person taps it:
// both pages and the open list as the reviewed pictures show them, the
// settings the taps store and a new run's lens drawn with them, and the
// hardware button chosen on the Control page starting the program.
#include "tests/support/lens_reference.h"
#include "tests/support/log_lines.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

using testenv::compareScreens;
using testenv::Session;

struct Screen {
  int width;
  int height;
};

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string tap(int x, int y) { return "down " + at(x, y) + "\nup\n"; }

// Where things are on the sheet: the same at both sizes, but for what lies
// along the right and the bottom edges.
struct Places {
  Screen screen;
  std::string ok() const { return tap(screen.width - 17, 13); }
  std::string controlTab() const { return tap(60, screen.height - 10); }
  std::string lensTab() const { return tap(20, screen.height - 10); }
  std::string helpLink() const { return tap(122, screen.height - 31); }
  static std::string zoomList() { return tap(170, 176); }
  static std::string zoomThree() { return tap(170, 222); }
  static std::string buttonList() { return tap(205, 60); }
  static std::string buttonThree() { return tap(150, 107); }
};

device::Image golden(const std::string& name)
{
  std::filesystem::path path = std::filesystem::path(VITRELO_SOURCE_DIR) / "tests/sessions/golden" / name;
  device::ImageReadResult read = device::read_image_file(path);
  EXPECT_TRUE(read) << read.error;
  return read.image;
}

class OptionsSession : public testing::TestWithParam<Screen> { };

// Every control inside the sheet and no text cut off, as reviewed.
TEST_P(OptionsSession, ShowsBothPagesAndTheOpenList)
{
  const Places places { GetParam() };
  std::string size = std::to_string(places.screen.width) + "x" + std::to_string(places.screen.height);
  Session session("options-" + size);
  auto result = session.run("launch\ncommand 40005\nshot lens.png\n" + Places::zoomList() + "shot list.png\n"
          + Places::zoomList() + places.controlTab() + "shot control.png\n" + places.ok() + "key ctrl+Q\n",
      { "--size", size });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  for (const char* page : { "lens", "list", "control" }) {
    SCOPED_TRACE(page);
    std::string shot = std::string(page) + ".png";
    EXPECT_EQ(compareScreens(session.shot(shot), golden("options_" + std::string(page) + "_" + size + ".png")), "")
        << "the screen was written to " << session.file(shot);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OptionsSession, testing::Values(Screen { 240, 320 }, Screen { 480, 640 }),
    [](const testing::TestParamInfo<Screen>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

std::string settingsIn(const std::filesystem::path& deviceFolder)
{
  std::string registry = testenv::readText(deviceFolder / "system.reg");
  size_t key = registry.find("[SOFTWARE\\\\Tamsford\\\\Vitrelo]");
  return key == std::string::npos ? "" : registry.substr(key, registry.find("\n\n", key) - key);
}

// Both sliders dragged, a zoom chosen from the list, the Docking box and a
// placement tapped, the help link tapped (and its viewer closed by its
// OK), the tab changed and OK: the
// registry holds the new values and the next run draws its lens with them.
TEST(OptionsSessionTaps, TheTappedChoicesAreStoredAndUsed)
{
  const Places places { { 240, 320 } };
  Session session("options-taps");
  std::string script = "shot home.png\nlaunch\nshot start.png\ncommand 40005\n"
                       "down 30 138\nmove 30 110\nmove 30 100\nup\n"   // height slider towards Max
                       "down 120 220\nmove 80 220\nmove 60 220\nup\n"  // width slider towards 0
      + Places::zoomList() + Places::zoomThree() + tap(95, 50) // Docking
      + tap(95, 76)                                             // Top / Bottom
      + places.helpLink() + places.ok() + places.controlTab() + places.ok() + "shot after.png\nkey ctrl+Q\n";
  auto result = session.run(script);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.log.find("start \\Windows\\PegHelp.exe, command line \"file:Vitrelo.htm\""), std::string::npos)
      << result.log;
  // Full-screen mode again over the frozen screen, the menu bar in view.
  EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("start.png")), "");
  std::string stored = settingsIn(session.deviceFolder());
  const char* const values[] = {
    "\"Horizontal\"=dword:0000001f", // 13 % of 240
    "\"Vertical\"=dword:000000f3",   // (100 - 24) % of 320
    "\"Weight\"=dword:00000003",
    "\"Border\"=dword:00000001",
    "\"TapNHold\"=dword:00000000",
    "\"Docking\"=dword:00000000",
    "\"Button\"=dword:00000000",
  };
  for (const char* value : values)
    EXPECT_NE(stored.find(value), std::string::npos) << value << " in\n" << stored;

  auto next = session.run("shot home.png\nlaunch\ndown 120 160\nshot lens.png\nup\n");
  ASSERT_EQ(next.exitCode, 0) << next.errors;
  testenv::LensOptions options;
  options.docking = 0;
  options.lensWidth = 31;
  options.lensHeight = 243;
  options.zoom = 3;
  auto expected = testenv::expectedLensScreen(session.shot("home.png"), options, 120, 160);
  EXPECT_EQ(compareScreens(session.shot("lens.png"), expected), "");
}

// On a landscape screen the Lens page is taller than its space: it scrolls,
// as in the reviewed pictures, so that the Border box and the width slider
// below the edge are reached by a tap on the scroll bar or by Tab.
TEST(OptionsSessionLandscape, TheLowestControlsOfTheLensPageAreReached)
{
  const Places places { { 320, 240 } };
  Session tapped("options-landscape-taps");
  auto result = tapped.run("launch\ncommand 40005\nshot top.png\n" + tap(315, 190) // the bar, below its thumb
          + tap(64, 151)                                                             // Border
          + "down 120 170\nmove 60 170\nup\n"                                        // width slider towards 0
          + places.ok() + "key ctrl+Q\n",
      { "--size", "320x240" });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(compareScreens(tapped.shot("top.png"), golden("options_lens_scroll_top_320x240.png")), "");
  std::string stored = settingsIn(tapped.deviceFolder());
  EXPECT_NE(stored.find("\"Border\"=dword:00000000"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("\"Horizontal\"=dword:000000a0"), std::string::npos) << stored; // moved from 160

  Session tabbed("options-landscape-tab");
  result = tabbed.run("launch\ncommand 40005\nkey TAB\nkey TAB\nshot border.png\nkey 32\n" + places.ok()
          + "key ctrl+Q\n",
      { "--size", "320x240" });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(compareScreens(tabbed.shot("border.png"), golden("options_lens_scroll_tab_320x240.png")), "");
  EXPECT_NE(settingsIn(tabbed.deviceFolder()).find("\"Border\"=dword:00000000"), std::string::npos);
}

// The sheet worked with the keys alone: Home and End on the sliders, Space
// on the boxes, Down in the closed zoom list, Up from Docking to a placement
// within its group, Ctrl+Tab to the Control page, Down in the button list,
// Enter for OK; the registry holds what was chosen.
TEST(OptionsSessionKeys, TheKeyboardAloneChoosesAndStores)
{
  Session session("options-keys");
  auto result = session.run("launch\nshot start.png\ncommand 40005\n"
                            "key 36\nkey TAB\nkey 35\nkey TAB\nkey 32\nkey TAB\nkey DOWN\n" // sliders, Border, zoom
                            "key TAB\nkey 32\nkey UP\n"                                    // Docking, Left / Right
                            "key ctrl+TAB\nkey DOWN\nkey TAB\nkey 32\n"                    // Button 2, Tap N Hold
                            "key RETURN\nshot after.png\nkey ctrl+Q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("start.png")), "") << "the sheet closed";
  std::string stored = settingsIn(session.deviceFolder());
  const char* const values[] = {
    "\"Horizontal\"=dword:00000000", "\"Vertical\"=dword:00000000", "\"Weight\"=dword:00000003",
    "\"Border\"=dword:00000000", "\"TapNHold\"=dword:00000001", "\"Docking\"=dword:00000001",
    "\"Button\"=dword:00000001",
  };
  for (const char* value : values)
    EXPECT_NE(stored.find(value), std::string::npos) << value << " in\n" << stored;
}

// "Button 3" chosen on the Control page: a new session's button 3 launches
// the program, button 1 still runs its own command.
TEST(OptionsSessionTaps, TheChosenHardwareButtonStartsTheProgram)
{
  const Places places { { 240, 320 } };
  Session session("options-button");
  auto result = session.run("launch\ncommand 40005\n" + places.controlTab() + Places::buttonList()
      + "shot buttons.png\n" + Places::buttonThree() + places.ok() + "key ctrl+Q\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(settingsIn(session.deviceFolder()).find("\"Button\"=dword:00000002"), std::string::npos)
      << "the list as tapped was written to " << session.file("buttons.png");

  auto next = session.run("button 1\nbutton 3\ndeactivate\n");
  ASSERT_EQ(next.exitCode, 0) << next.errors;
  const char* const expected[] = {
    "button 1 pressed: runs \"\\Windows\\calendar.exe\", a program this device does not know",
    "button 3 pressed: runs \"\"\\Program Files\\Vitrelo\\Vitrelo.exe\"\"",
    "start \\Program Files\\Vitrelo\\Vitrelo.exe",
  };
  testenv::expectLinesInOrder(next.log, { std::begin(expected), std::end(expected) });
}

}
