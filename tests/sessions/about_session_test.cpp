// The About box through the device tool: what it shows, at two screen
// sizes, and that only its OK button closes it.
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testenv::compareScreens;
using testenv::Session;

struct Screen {
  int width;
  int height;
};

class AboutSession : public testing::TestWithParam<Screen> { };

// The icon, the two centred lines and the caption with its OK button, as in
// the reviewed picture; keys (Escape, a letter, the space bar, Tab) leave it
// open; Enter closes it, as OK does, and the frozen screen is back
// full-screen.
TEST_P(AboutSession, ShowsTheBoxAndOnlyOkOrEnterClosesIt)
{
  const Screen screen = GetParam();
  std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
  Session session("about-" + size);
  auto result = session.run("shot home.png\nlaunch\nshot start.png\ncommand 40003\nshot about.png\n"
                            "key ESCAPE\nkey A\nkey 32\nkey TAB\nshot keys.png\n"
                            "key RETURN\nshot after.png\nkey ctrl+Q\n",
      { "--size", size });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::filesystem::path golden
      = std::filesystem::path(VITRELO_SOURCE_DIR) / "tests/sessions/golden" / ("about_" + size + ".png");
  device::ImageReadResult expected = device::read_image_file(golden);
  ASSERT_TRUE(expected) << expected.error;
  EXPECT_EQ(compareScreens(session.shot("about.png"), expected.image), "")
      << "the screen was written to " << session.file("about.png");
  EXPECT_EQ(compareScreens(session.shot("keys.png"), expected.image), "");
  EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("start.png")), "") << "as at the start";
}

INSTANTIATE_TEST_SUITE_P(Sizes, AboutSession, testing::Values(Screen { 240, 320 }, Screen { 480, 640 }),
    [](const testing::TestParamInfo<Screen>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

// Ctrl+A opens the box again after it was closed, and the run still ends on
// a deactivation once the main window has the activation back.
TEST(AboutSessionRepeat, OpensAgainAndTheRunEndsOnDeactivation)
{
  Session session("about-again");
  auto result = session.run("shot home.png\nlaunch\nkey ctrl+A\ndown 223 13\nup\nkey ctrl+A\nshot again.png\n"
                            "down 223 13\nup\ndeactivate\nshot end.png\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(compareScreens(session.shot("again.png"), session.shot("home.png")), "");
  EXPECT_EQ(compareScreens(session.shot("end.png"), session.shot("home.png")), "");
  EXPECT_NE(result.log.find("exit"), std::string::npos) << result.log;
}

}
