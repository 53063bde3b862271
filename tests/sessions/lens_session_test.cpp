// The lens on the screen, through whole scripted runs: after each touch and
// move the screen must show exactly the frozen image with the lens that the
// placement and magnification rules give.
#include "tests/support/fixtures.h"
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include "platform/shell/layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace {

using testenv::compareScreens;
using testenv::expectedLensScreen;
using testenv::LensOptions;
using testenv::Session;

struct Step {
  const char* line;
  int32_t x, y; // the anchor the shot after it must show
};

// Crosses the docked bands' switch points, repeats a point (the floating
// shortcut) and moves by one pixel.
const Step STYLUS_PATH[] = {
  { "down 100 150", 100, 150 },
  { "move 101 150", 101, 150 },
  { "move 101 150", 101, 150 },
  { "move 200 230", 200, 230 },
  { "move 30 40", 30, 40 },
  { "move 239 319", 239, 319 },
};

std::string settingsOptions(Session& session, int depth)
{
  device::Image pattern = testenv::patternImage(240, 320, uint32_t(depth));
  EXPECT_EQ(device::write_png_file(pattern, session.file("pattern.png")), "");
  return session.file("pattern.png").string();
}

using LensParam = std::tuple<int32_t, int32_t, int32_t, int>; // docking, zoom, border, depth

class LensSession : public testing::TestWithParam<LensParam> { };

TEST_P(LensSession, ScreenMatchesTheFormulasAlongAStylusPath)
{
  auto [docking, zoom, border, depth] = GetParam();
  Session session("lens-" + std::to_string(docking) + "-" + std::to_string(zoom) + "-" + std::to_string(border) + "-"
      + std::to_string(depth));
  std::string image = settingsOptions(session, depth);
  testenv::writeSettingsFile(session.deviceFolder(),
      { { "Docking", uint32_t(docking) }, { "Weight", uint32_t(zoom) }, { "Border", uint32_t(border) } });

  std::string script = "shot home.png\nlaunch\n";
  for (size_t i = 0; i < std::size(STYLUS_PATH); ++i)
    script += std::string(STYLUS_PATH[i].line) + "\nshot step" + std::to_string(i) + ".png\n";
  script += "up\nshot end.png\n";
  auto result = session.run(script, { "--no-shell", "--screen", image, "--depth", std::to_string(depth) });
  ASSERT_EQ(result.exitCode, 0) << result.errors;

  device::Image home = session.shot("home.png");
  LensOptions options { docking, 120, 160, zoom, border };
  for (size_t i = 0; i < std::size(STYLUS_PATH); ++i) {
    auto expected = expectedLensScreen(home, options, STYLUS_PATH[i].x, STYLUS_PATH[i].y);
    EXPECT_EQ(compareScreens(session.shot("step" + std::to_string(i) + ".png"), expected), "")
        << "after '" << STYLUS_PATH[i].line << "'";
  }
  EXPECT_EQ(compareScreens(session.shot("end.png"), home), "");
}

std::string LensCaseName(const testing::TestParamInfo<LensParam>& info)
{
  const LensParam& p = info.param;
  return "dock" + std::to_string(std::get<0>(p)) + "_zoom" + std::to_string(std::get<1>(p)) + "_border"
      + std::to_string(std::get<2>(p)) + "_depth" + std::to_string(std::get<3>(p));
}

INSTANTIATE_TEST_SUITE_P(Sessions, LensSession,
    testing::Combine(testing::Values(9, 0, 1), testing::Range(1, 6), testing::Values(0, 1), testing::Values(16, 32)),
    LensCaseName);

class TapAndHoldSession : public testing::Test {
protected:
  void SetUp() override
  {
    image = settingsOptions(session, 16);
    testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  }
  testenv::SessionResult run(const std::string& script)
  {
    return session.run("shot home.png\nlaunch\n" + script, { "--no-shell", "--screen", image });
  }
  void expectLensAt(const std::string& shot, int32_t x, int32_t y)
  {
    auto expected = expectedLensScreen(session.shot("home.png"), LensOptions {}, x, y);
    EXPECT_EQ(compareScreens(session.shot(shot), expected), "") << shot;
  }
  Session session { std::string("tap-and-hold-")
    + testing::UnitTest::GetInstance()->current_test_info()->name() };
  std::string image;
};

// The lens stays after the lift, the keys step it from the touch point (not
// from where the drag went), and Enter ends the run.
TEST_F(TapAndHoldSession, KeysMoveTheLensAndEnterEndsTheRun)
{
  auto result = run("down 100 150\nup\nshot lifted.png\nkey RIGHT\nkey RIGHT\nshot right.png\n"
                    "move 60 60\nshot moved.png\nkey UP\nshot up.png\nkey A\nshot other.png\n"
                    "key RETURN\nshot end.png\nkey LEFT\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectLensAt("lifted.png", 100, 150);
  expectLensAt("right.png", 110, 150);
  expectLensAt("moved.png", 60, 60);
  expectLensAt("up.png", 110, 145);
  expectLensAt("other.png", 110, 145);
  EXPECT_EQ(compareScreens(session.shot("end.png"), session.shot("home.png")), "");
}

TEST_F(TapAndHoldSession, HoldingTheStylusStillEndsTheRun)
{
  auto result = run("down 80 90\nhold 200\nup\nshot short.png\ndown 50 60\nhold 1000\nshot end.png\nup\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectLensAt("short.png", 80, 90);
  EXPECT_EQ(compareScreens(session.shot("end.png"), session.shot("home.png")), "");
}

// Past the wrap of the 32-bit tick count a touch is still no gesture until
// the hold time has passed, and a hold still ends the run.
TEST_F(TapAndHoldSession, GesturesWorkPastTheTickCountsWrap)
{
  auto result = run("wait 2147483647\nwait 2147483647\nwait 2147483647\ndown 80 90\nup\nshot late.png\n"
                    "down 50 60\nhold 1000\nshot end.png\nup\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectLensAt("late.png", 80, 90);
  EXPECT_EQ(compareScreens(session.shot("end.png"), session.shot("home.png")), "");
}

TEST_F(TapAndHoldSession, KeysBeforeAnyTouchStartFromTheCorner)
{
  auto result = run("key RIGHT\nshot right.png\nkey UP\nshot up.png\ndeactivate\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  expectLensAt("right.png", 5, 0);
  expectLensAt("up.png", 5, 0);
}

// The first lens, shown by a touch or by a key, reaches into the band that
// hiding the menu bar repaints: it is whole there all the same, and a repaint
// after the About box has closed draws it again.
TEST(FirstLensSession, TheLensIsWholeAfterTheWindowIsRepainted)
{
  struct Case {
    const char* name;
    const char* script;
    int32_t x, y;
  };
  const Case cases[] = {
    { "touch", "down 60 30\nup\n", 60, 30 },
    { "key", "key DOWN\n", 0, 5 },
    { "about", "down 60 30\nup\ncommand 40003\ndown 223 13\nup\n", 60, 30 },
  };
  LensOptions band { 0, 120, 80, 3, 1 };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Session session(std::string("first-lens-") + test.name);
    std::string image = settingsOptions(session, 16);
    testenv::writeSettingsFile(session.deviceFolder(),
        { { "TapNHold", 1 }, { "Docking", 0 }, { "Weight", 3 }, { "Vertical", 80 } });
    auto result = session.run(std::string("shot home.png\nlaunch\n") + test.script + "shot lens.png\nkey RETURN\n",
        { "--no-shell", "--screen", image });
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    auto expected = expectedLensScreen(session.shot("home.png"), band, test.x, test.y);
    EXPECT_EQ(compareScreens(session.shot("lens.png"), expected), "");
  }
}

// While the stylus is held the shell's ring fills in around it over the hold
// time, as in the reviewed pictures half-way and just before the end; a lift
// takes it away and leaves the lens as it was.
TEST(GestureRingSession, TheRingFillsInWhileTheStylusIsHeld)
{
  Session session("gesture-ring");
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  auto result = session.run("shot home.png\nlaunch\ndown 120 200\nhold 250\nshot half.png\nhold 249\n"
                            "shot complete.png\nup\nshot lifted.png\nkey RETURN\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::filesystem::path golden = std::filesystem::path(VITRELO_SOURCE_DIR) / "tests/sessions/golden";
  for (const char* stage : { "half", "complete" }) {
    device::ImageReadResult expected
        = device::read_image_file(golden / ("gesture_ring_" + std::string(stage) + "_240x320.png"));
    ASSERT_TRUE(expected) << expected.error;
    EXPECT_EQ(compareScreens(session.shot(std::string(stage) + ".png"), expected.image), "") << stage;
  }
  auto lens = expectedLensScreen(session.shot("home.png"), LensOptions {}, 120, 200);
  EXPECT_EQ(compareScreens(session.shot("lifted.png"), lens), "");
}

// Without tap-and-hold mode keys do nothing at all.
TEST(KeySession, KeysDoNothingOutsideTapAndHoldMode)
{
  Session session("keys-ignored");
  auto result = session.run("launch\nshot start.png\nkey RIGHT\nkey RETURN\nshot keys.png\nup\n", { "--no-shell" });
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(compareScreens(session.shot("keys.png"), session.shot("start.png")), "");
}

}

namespace {

// The shell repaints on its own: when the run ends while the program waits
// for the hold gesture, the task bar it shows again is painted at once.
TEST(ShellSession, TaskBarShownDuringTheGestureWaitIsPainted)
{
  Session session("task-bar-in-gesture-wait");
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  auto result = session.run("shot home.png\nlaunch\ndown 120 40\ndeactivate\nshot during.png\nup\n", {});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  device::Image home = session.shot("home.png"), during = session.shot("during.png");
  size_t bar_bytes = size_t(home.width) * 3 * shell::TASK_BAR_HEIGHT;
  ASSERT_EQ(during.rgb.size(), home.rgb.size());
  EXPECT_TRUE(std::equal(home.rgb.begin(), home.rgb.begin() + ptrdiff_t(bar_bytes), during.rgb.begin()));
}

// The ring of the hold reaches over the task bar that the end of the run
// shows again during the wait: taking the ring away keeps the bar as the
// shell painted it, and the home screen is whole once the stylus lifts.
TEST(ShellSession, TheRingGoesWithoutCoveringWhatWasPaintedMeanwhile)
{
  Session session("ring-over-task-bar");
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  auto result = session.run("shot home.png\nlaunch\ndown 120 30\nhold 100\ndeactivate\nhold 100\nshot during.png\nup\n"
                            "shot after.png\n", {});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(compareScreens(session.shot("after.png"), session.shot("home.png")), "");
}

}
