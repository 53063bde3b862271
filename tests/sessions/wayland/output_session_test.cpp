// Two outputs side by side, each showing its own picture: vitrelo freezes
// and magnifies the one under the pointer when it starts (the first where
// there is no layer shell to find the pointer with). That output shows what
// the headless device draws on its picture, pixel for pixel, while the
// other keeps its own picture.
#include "tests/sessions/wayland/headless_sway.h"
#include "tests/sessions/wayland/test_client.h"
#include "tests/support/fixtures.h"
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using testenv::HeadlessSway;
using testenv::Session;
using testenv::TestClient;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

std::string output_name(int index) { return "HEADLESS-" + std::to_string(index + 1); }

// Polls the output until it shows `want`; the last difference, empty when
// it came. The last grab stays as `png`.
std::string becomes(const HeadlessSway& sway, int output, const device::Image& want, const std::filesystem::path& png)
{
  std::string difference = "no grab";
  for (int attempt = 0; attempt < 60; ++attempt) {
    if (sway.grab(png.string(), output_name(output))) {
      device::ImageReadResult read = device::read_image_file(png);
      difference = read ? testenv::compareScreens(read.image, want) : read.error;
      if (difference.empty())
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return difference;
}

struct Case {
  const char* name;
  int pointer_on;   // the output the pointer is on when vitrelo starts
  bool layer_shell;
  int frozen;       // the output vitrelo must freeze
};

class WaylandOutputs : public testing::TestWithParam<Case> { };

TEST_P(WaylandOutputs, FreezesTheOutputUnderThePointer)
{
  if (!HeadlessSway::installed())
    GTEST_SKIP() << "sway and grim are not installed (scripts/setup.sh installs them)";
  const Case c = GetParam();
  Session session(std::string("wayland-outputs-") + c.name);
  HeadlessSway sway(WIDTH, HEIGHT, 1, {}, 2);
  ASSERT_TRUE(sway.running());
  TestClient client(sway.socket_path(), 2 * WIDTH, HEIGHT, 1);
  ASSERT_TRUE(client.ready()) << testenv::readText(sway.runtime_dir() + "/sway.log");
  const device::Image pictures[2] { testenv::patternImage(WIDTH, HEIGHT, 9), testenv::patternImage(WIDTH, HEIGHT, 4) };
  for (int output : { 0, 1 }) {
    client.show_background(pictures[output], output_name(output));
    ASSERT_EQ(becomes(sway, output, pictures[output], session.file("before-" + output_name(output) + ".png")), "") << "each shows its own picture";
  }

  const device::Image& frozen = pictures[c.frozen];
  ASSERT_EQ(device::write_png_file(frozen, session.file("frozen.png")), "");
  Session expected(session.folder().filename().string() + "-headless");
  int x0 = 200, y0 = 150, x1 = 330, y1 = 260;
  testenv::SessionResult reference = expected.run("launch\nwait 100\nshot launched.png\ndown " + at(x0, y0) + "\nmove " + at(x1, y1) + "\nshot drag.png\nup\n",
      { "--no-shell", "--screen", session.file("frozen.png").string(), "--size", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT), "--depth", "32" });
  ASSERT_EQ(reference.exitCode, 0) << reference.errors;

  int left = c.pointer_on * WIDTH;
  client.move(left + WIDTH / 2, HEIGHT / 2);
  std::vector<std::string> argv { VITRELO_EXE }, environment = sway.client_environment();
  environment.push_back("VITRELO_DEVICE=" + session.deviceFolder().string());
  if (!c.layer_shell)
    environment.push_back("VITRELO_WAYLAND_NO_LAYER_SHELL=1");
  testenv::ChildProcess program(argv, "", environment, session.file("errors.txt").string());
  auto errors = [&] { return testenv::readText(session.file("errors.txt")); };

  ASSERT_EQ(becomes(sway, c.frozen, expected.shot("launched.png"), session.file("launched.png")), "") << errors();
  int other = 1 - c.frozen;
  EXPECT_EQ(becomes(sway, other, pictures[other], session.file("other.png")), "") << "the other output as it was";
  // The stylus works where the program is shown.
  int frozen_left = c.frozen * WIDTH;
  client.drag(frozen_left + x0, y0, frozen_left + x1, y1);
  EXPECT_EQ(becomes(sway, c.frozen, expected.shot("drag.png"), session.file("drag.png")), "") << "the lens on the frozen output";
  client.release();
  EXPECT_EQ(program.wait(5000), 0) << errors();
  EXPECT_EQ(becomes(sway, c.frozen, frozen, session.file("after.png")), "") << "the desktop as it was";
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandOutputs,
    testing::Values(Case { "PointerOnFirst", 0, true, 0 }, Case { "PointerOnSecond", 1, true, 1 }, Case { "NoLayerShellTakesTheFirst", 1, false, 0 }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}
