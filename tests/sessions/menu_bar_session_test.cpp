// The menu bar through the device tool, used as a person uses it: taps on
// its buttons and its Tools menu, names typed into the save dialog.
#include "tests/support/lens_reference.h"
#include "tests/support/pil_image.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testenv::compareScreens;
using testenv::Session;

namespace fs = std::filesystem;

struct Screen {
  int width;
  int height;
};

// Where things are on the bar and in the Tools menu (x of a button's
// centre; y from the screen's bottom).
constexpr int TOOLS_X = 25, OPTIONS_X = 63, CAPTURE_X = 87, ABOUT_X = 111;
constexpr int BAR_Y_FROM_BOTTOM = 13;
constexpr int MENU_X = 40;
constexpr int CAPTURE_ITEM_FROM_BOTTOM = 91, OPTIONS_ITEM_FROM_BOTTOM = 64, ABOUT_ITEM_FROM_BOTTOM = 37;

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

std::string tap(int x, int y) { return "down " + at(x, y) + "\nup\n"; }

fs::path golden(const std::string& name)
{
  return fs::path(VITRELO_SOURCE_DIR) / "tests/sessions/golden" / name;
}

class MenuBarPictures : public testing::TestWithParam<Screen> { };

// The start screen with the bar, the open Tools menu and the Options
// button's tooltip, as in the reviewed pictures (over the device's test
// pattern, which changes less often than the home screen); holding a button and
// sliding off it before lifting sends nothing.
TEST_P(MenuBarPictures, MatchTheReviewedImages)
{
  auto [width, height] = GetParam();
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  int barY = height - BAR_Y_FROM_BOTTOM;
  Session session("menu-bar-" + size);
  auto result = session.run("launch\nshot start.png\n" + tap(TOOLS_X, barY) + "shot tools.png\nkey ESCAPE\n"
          + "down " + at(OPTIONS_X, barY) + "\nhold 500\nshot tooltip.png\nmove " + at(OPTIONS_X, 100)
          + "\nup\nshot end.png\nkey ctrl+Q\n",
      { "--size", size, "--no-shell" });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  for (const char* picture : { "start", "tools", "tooltip" }) {
    device::ImageReadResult expected = device::read_image_file(golden(std::string("menu_bar_") + picture + "_" + size + ".png"));
    ASSERT_TRUE(expected) << expected.error;
    EXPECT_EQ(compareScreens(session.shot(std::string(picture) + ".png"), expected.image), "")
        << picture << ": the screen was written to " << session.file(std::string(picture) + ".png");
  }
  EXPECT_EQ(compareScreens(session.shot("end.png"), session.shot("start.png")), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuBarPictures, testing::Values(Screen { 240, 320 }, Screen { 480, 640 }),
    [](const testing::TestParamInfo<Screen>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

// Capture from its button and from the Tools menu, About from both, each
// closed by its own button; then a drag shows the lens. The files hold the
// frozen screen, as an independent decoder reads them.
TEST(MenuBarSession, EveryCommandByTappingAndTyping)
{
  Session session("menu-bar-commands");
  const int barY = 320 - BAR_Y_FROM_BOTTOM;
  const std::string ok = at(240 - 17, 13);
  std::string script = "shot home.png\nlaunch\nshot start.png\n";
  script += tap(CAPTURE_X, barY) + "type from button\nkey RETURN\nshot after-capture.png\n";
  script += tap(ABOUT_X, barY) + "shot about.png\ndown " + ok + "\nup\nshot after-about.png\n";
  script += tap(TOOLS_X, barY) + tap(MENU_X, 320 - ABOUT_ITEM_FROM_BOTTOM) + "shot about-from-menu.png\n";
  script += "down " + ok + "\nup\n";
  script += tap(TOOLS_X, barY) + tap(MENU_X, 320 - CAPTURE_ITEM_FROM_BOTTOM) + "type from menu\nkey RETURN\n";
  script += "down 100 150\nmove 120 170\nshot lens.png\nup\nshot end.png\n";
  auto result = session.run(script);
  ASSERT_EQ(result.exitCode, 0) << result.errors;

  device::Image home = session.shot("home.png");
  device::Image start = session.shot("start.png");
  for (const char* name : { "from button.bmp", "from menu.bmp" }) {
    testenv::PilImage file = testenv::readWithPil(session.deviceFolder() / "My Documents" / name);
    EXPECT_EQ(file.format, "BMP") << name;
    EXPECT_EQ(compareScreens(file.image, home), "") << name << " holds the frozen screen";
  }
  EXPECT_EQ(compareScreens(session.shot("after-capture.png"), start), "");
  device::ImageReadResult about = device::read_image_file(golden("about_240x320.png"));
  ASSERT_TRUE(about) << about.error;
  EXPECT_EQ(compareScreens(session.shot("about.png"), about.image), "");
  EXPECT_EQ(compareScreens(session.shot("about-from-menu.png"), about.image), "");
  EXPECT_EQ(compareScreens(session.shot("after-about.png"), start), "") << "full-screen again, the bar in view";

  testenv::LensOptions defaults;
  EXPECT_EQ(compareScreens(session.shot("lens.png"), testenv::expectedLensScreen(home, defaults, 120, 170)), "");
  EXPECT_EQ(compareScreens(session.shot("end.png"), home), "");
}

// Tools, Options: zoom 3 from the list and the band docked top or bottom,
// OK; the capture by its button, About by its button; then a drag shows the
// band with the new zoom, and a new run keeps the options.
TEST(MenuBarSession, OptionsChosenFromTheMenuAreUsedAndKept)
{
  Session session("menu-bar-options");
  const int barY = 320 - BAR_Y_FROM_BOTTOM;
  const std::string ok = tap(240 - 17, 13);
  std::string script = "shot home.png\nlaunch\nshot start.png\n";
  script += tap(TOOLS_X, barY) + tap(MENU_X, 320 - OPTIONS_ITEM_FROM_BOTTOM) + "shot options.png\n";
  script += tap(170, 176) + tap(170, 222); // the zoom list, then 3
  script += tap(95, 50) + tap(95, 76);     // Docking, then Top / Bottom
  script += ok + "shot after-options.png\n";
  script += tap(CAPTURE_X, barY) + "type after options\nkey RETURN\n";
  script += tap(ABOUT_X, barY) + ok;
  script += "down 60 30\nmove 60 100\nshot lens.png\nup\n";
  auto result = session.run(script);
  ASSERT_EQ(result.exitCode, 0) << result.errors;

  device::Image home = session.shot("home.png");
  EXPECT_NE(compareScreens(session.shot("options.png"), session.shot("start.png")), "") << "the sheet was shown";
  EXPECT_EQ(compareScreens(session.shot("after-options.png"), session.shot("start.png")), "");
  testenv::PilImage file = testenv::readWithPil(session.deviceFolder() / "My Documents" / "after options.bmp");
  EXPECT_EQ(file.format, "BMP");
  EXPECT_EQ(compareScreens(file.image, home), "");

  testenv::LensOptions band;
  band.docking = 0;
  band.zoom = 3;
  auto expected = testenv::expectedLensScreen(home, band, 60, 100);
  EXPECT_EQ(compareScreens(session.shot("lens.png"), expected), "");

  std::string registry = testenv::readText(session.deviceFolder() / "system.reg");
  EXPECT_NE(registry.find("\"Weight\"=dword:00000003"), std::string::npos) << registry;
  EXPECT_NE(registry.find("\"Docking\"=dword:00000000"), std::string::npos) << registry;

  auto next = session.run("launch\ndown 60 30\nmove 60 100\nshot lens-again.png\nup\n");
  ASSERT_EQ(next.exitCode, 0) << next.errors;
  EXPECT_EQ(compareScreens(session.shot("lens-again.png"), expected), "");
}

}
