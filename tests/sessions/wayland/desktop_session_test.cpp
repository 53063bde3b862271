// vitrelo on a Wayland compositor of the test's own whose background shows
// a known pattern: what the output shows at each step must be what the
// headless device draws for the same session with the pattern as its
// screen, pixel for pixel; when the run ends the desktop is as it was. Then
// the ways a run ends and the compositor going away.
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

#define REQUIRE_SWAY()                                  \
  if (!HeadlessSway::installed())                       \
  GTEST_SKIP() << "sway and grim are not installed (scripts/setup.sh installs them)"

constexpr uint32_t KEY_RIGHT_SYM = 0xff53;
constexpr uint32_t KEY_RETURN_SYM = 0xff0d;

// An output of this mode and scale showing the pattern, with our client on
// its seat, and the program's runs on it.
struct Desktop {
  int width, height, scale;
  Session& session;
  std::unique_ptr<HeadlessSway> sway;
  std::unique_ptr<TestClient> client;
  device::Image pattern;

  Desktop(Session& session, int width, int height, int scale = 1)
      : width(width)
      , height(height)
      , scale(scale)
      , session(session)
      , sway(std::make_unique<HeadlessSway>(width, height, scale))
      , pattern(testenv::patternImage(width, height, 9))
  {
    if (!sway->running())
      return;
    client = std::make_unique<TestClient>(sway->socket_path(), width, height, scale);
    if (!client->ready())
      return;
    client->show_background(pattern);
    EXPECT_EQ(device::write_png_file(pattern, session.file("pattern.png")), "");
  }

  bool ready() const { return sway->running() && client && client->ready(); }

  std::unique_ptr<testenv::ChildProcess> launch(const std::string& errors, std::vector<std::string> arguments = {})
  {
    std::vector<std::string> argv { VITRELO_EXE };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = sway->client_environment();
    environment.push_back("VITRELO_DEVICE=" + session.deviceFolder().string());
    return std::make_unique<testenv::ChildProcess>(argv, "", environment, session.file(errors).string());
  }

  // What the headless device shows for this script on the pattern.
  testenv::SessionResult headless(const std::string& script)
  {
    Session expected(session.folder().filename().string() + "-headless");
    if (std::filesystem::exists(session.deviceFolder()))
      std::filesystem::copy(session.deviceFolder(), expected.deviceFolder(), std::filesystem::copy_options::recursive);
    testenv::SessionResult result = expected.run(script, { "--no-shell", "--screen", session.file("pattern.png").string(), "--size",
      std::to_string(width) + "x" + std::to_string(height), "--depth", "32" });
    for (const auto& entry : std::filesystem::directory_iterator(expected.folder()))
      if (entry.path().extension() == ".png")
        std::filesystem::copy_file(entry.path(), session.file("expected-" + entry.path().filename().string()),
            std::filesystem::copy_options::overwrite_existing);
    return result;
  }
  device::Image expected(const std::string& shot) { return session.shot("expected-" + shot); }

  // Polls the output until it equals `want`; the last difference, empty
  // when it came. The last grab stays as `name` in the session's folder.
  std::string becomes(const device::Image& want, const std::string& name)
  {
    std::string difference = "no grab";
    for (int attempt = 0; attempt < 60; ++attempt) {
      if (sway->grab(session.file(name).string())) {
        device::ImageReadResult read = device::read_image_file(session.file(name));
        difference = read ? testenv::compareScreens(read.image, want) : read.error;
        if (difference.empty())
          break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return difference;
  }

  // Waits until the program's surface covers the output (the first frame
  // shows the frozen pattern under its menu bar).
  bool shows_program(const device::Image& first_frame)
  {
    return becomes(first_frame, "launched.png").empty();
  }

  std::string errors(const std::string& name = "errors.txt") { return testenv::readText(session.file(name)); }
};

struct Output {
  int width, height, scale;
};

class WaylandDrag : public testing::TestWithParam<Output> { };

// Press, drag, release: the lens over the real desktop, then the desktop as
// it was.
TEST_P(WaylandDrag, LensOverTheDesktopThenTheDesktopAsItWas)
{
  REQUIRE_SWAY();
  Output o = GetParam();
  Session session("wayland-drag-" + std::to_string(o.width) + "-" + std::to_string(o.scale));
  Desktop desktop(session, o.width, o.height, o.scale);
  ASSERT_TRUE(desktop.ready()) << testenv::readText(desktop.sway->runtime_dir() + "/sway.log");
  int x0 = o.width / 3, y0 = o.height / 3, x1 = o.width / 2 + 18, y1 = o.height / 2 + 10;
  testenv::SessionResult expected = desktop.headless("launch\nwait 100\nshot launched.png\ndown " + std::to_string(x0) + " " + std::to_string(y0)
      + "\nmove " + std::to_string(x1) + " " + std::to_string(y1) + "\nshot drag.png\nup\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;

  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.shows_program(desktop.expected("launched.png"))) << desktop.errors();
  desktop.client->drag(x0, y0, x1, y1);
  EXPECT_EQ(desktop.becomes(desktop.expected("drag.png"), "drag.png"), "") << "during the drag";
  desktop.client->release();
  EXPECT_EQ(program->wait(5000), 0) << desktop.errors();
  EXPECT_EQ(desktop.becomes(desktop.pattern, "after.png"), "") << "after the release";
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandDrag, testing::Values(Output { 1920, 1080, 1 }, Output { 1920, 1080, 2 }),
    [](const testing::TestParamInfo<Output>& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_scale" + std::to_string(info.param.scale); });

}
