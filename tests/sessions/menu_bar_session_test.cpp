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
constexpr int CAPTURE_ITEM_FROM_BOTTOM = 91, ABOUT_ITEM_FROM_BOTTOM = 37;

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

std::string tap(int x, int y) { return "down " + at(x, y) + "\nup\n"; }

fs::path golden(const std::string& name)
{
  return fs::path(VITRELO_SOURCE_DIR) / "tests/sessions/golden" / name;
}

class MenuBarPictures : public testing::TestWithParam<Screen> { };

// The start screen with the bar, the open Tools menu and the Options
// button's tooltip, as in the reviewed pictures; holding a button and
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
      { "--size", size });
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

}
