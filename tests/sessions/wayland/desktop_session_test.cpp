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

#include <fstream>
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

  // `width` × `height`: the screen as the user sees it; a quarter turn of
  // the output swaps its mode's sides.
  Desktop(Session& session, int width, int height, int scale = 1, int turn = 0)
      : width(width)
      , height(height)
      , scale(scale)
      , session(session)
      , sway(std::make_unique<HeadlessSway>(turn % 180 ? height : width, turn % 180 ? width : height, scale,
            std::vector<std::string> { "output HEADLESS-1 transform " + std::to_string(turn) }))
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

  std::unique_ptr<testenv::ChildProcess> launch(const std::string& errors, std::vector<std::string> arguments = {}, std::vector<std::string> extra = {})
  {
    std::vector<std::string> argv { VITRELO_EXE };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = sway->client_environment();
    environment.insert(environment.end(), extra.begin(), extra.end());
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
  std::string becomes(const device::Image& want, const std::string& name, int attempts = 60)
  {
    std::string difference = "no grab";
    for (int attempt = 0; attempt < attempts; ++attempt) {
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
  int turn { 0 };
};

class WaylandDrag : public testing::TestWithParam<Output> { };

// Press, drag, release: the lens over the real desktop, then the desktop as
// it was.
TEST_P(WaylandDrag, LensOverTheDesktopThenTheDesktopAsItWas)
{
  REQUIRE_SWAY();
  Output o = GetParam();
  Session session("wayland-drag-" + std::to_string(o.width) + "-" + std::to_string(o.scale) + "-" + std::to_string(o.turn));
  Desktop desktop(session, o.width, o.height, o.scale, o.turn);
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

// The pointer over the program's surface is the theme's arrow, and hidden
// while the stylus is down: with a visible arrow the output during the drag
// is still exactly the device's screen.
TEST(WaylandSession, PointerHiddenWhileTheStylusIsDown)
{
  REQUIRE_SWAY();
  Session session("wayland-pointer");
  Desktop desktop(session, 640, 480);
  ASSERT_TRUE(desktop.ready());
  testenv::SessionResult expected = desktop.headless("launch\nwait 100\nshot launched.png\ndown 200 150\nmove 330 260\nshot drag.png\nup\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;
  // No such theme: the cursor library's own arrow, which is visible.
  desktop.client->move(200, 150);
  auto program = desktop.launch("errors.txt", {}, { "XCURSOR_THEME=none-such", "XCURSOR_PATH=/nonexistent" });
  // Shown: the frozen screen with its menu bar, and the arrow at the pointer.
  std::string shown = desktop.becomes(desktop.expected("launched.png"), "arrow.png", 40);
  size_t differing = shown.find(" pixels differ") == std::string::npos ? 0 : std::stoul(shown);
  EXPECT_GT(differing, 0u) << shown << "\n" << desktop.errors();
  EXPECT_LT(differing, 1000u) << "only the arrow: " << shown;
  desktop.client->press();
  desktop.client->move(330, 260);
  EXPECT_EQ(desktop.becomes(desktop.expected("drag.png"), "drag.png"), "") << "and not during the drag";
  desktop.client->release();
  EXPECT_EQ(program->wait(5000), 0) << desktop.errors();
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandDrag, 
    testing::Values(Output { 1920, 1080, 1 }, Output { 1920, 1080, 2 }, Output { 600, 800, 1, 90 }, Output { 600, 800, 1, 270 }),
    [](const testing::TestParamInfo<Output>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_scale" + std::to_string(info.param.scale) + "_turn"
          + std::to_string(info.param.turn);
    });


std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// The band docked either way follows the stylus over the real desktop.
class WaylandBand : public testing::TestWithParam<std::tuple<int, int>> { };

TEST_P(WaylandBand, DockedBandOverTheDesktop)
{
  REQUIRE_SWAY();
  auto [docking, scale] = GetParam();
  Session session("wayland-band-" + std::to_string(docking) + "-" + std::to_string(scale));
  testenv::writeSettingsFile(session.deviceFolder(), { { "Docking", uint32_t(docking) } });
  Desktop desktop(session, 1920, 1080, scale);
  ASSERT_TRUE(desktop.ready());
  testenv::SessionResult expected
      = desktop.headless("launch\nwait 100\nshot launched.png\ndown " + at(700, 300) + "\nmove " + at(1300, 800) + "\nshot band.png\nup\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.shows_program(desktop.expected("launched.png"))) << desktop.errors();
  desktop.client->drag(700, 300, 1300, 800);
  EXPECT_EQ(desktop.becomes(desktop.expected("band.png"), "band.png"), "");
  desktop.client->release();
  EXPECT_EQ(program->wait(5000), 0) << desktop.errors();
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandBand, testing::Combine(testing::Values(0, 1), testing::Values(1, 2)),
    [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
      return "docking" + std::to_string(std::get<0>(info.param)) + "_scale" + std::to_string(std::get<1>(info.param));
    });

class WaylandKeys : public testing::TestWithParam<int> { };

// Tap-and-hold: the lens stays after the lift and the arrows move it; a
// second vitrelo meanwhile finds the first through its socket and ends with
// 0; Enter ends the run.
TEST_P(WaylandKeys, TapAndHoldArrowsAndEnter)
{
  REQUIRE_SWAY();
  int scale = GetParam();
  Session session("wayland-keys-" + std::to_string(scale));
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  Desktop desktop(session, 1920, 1080, scale);
  ASSERT_TRUE(desktop.ready());
  testenv::SessionResult expected = desktop.headless(
      "launch\nwait 100\nshot launched.png\ndown " + at(900, 500) + "\nup\nshot lifted.png\nkey RIGHT\nkey RIGHT\nshot right.png\nkey RETURN\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.shows_program(desktop.expected("launched.png"))) << desktop.errors();
  desktop.client->move(900, 500);
  desktop.client->press();
  desktop.client->release();
  EXPECT_EQ(desktop.becomes(desktop.expected("lifted.png"), "lifted.png"), "");
  desktop.client->tap_key(KEY_RIGHT_SYM);
  desktop.client->tap_key(KEY_RIGHT_SYM);
  EXPECT_EQ(desktop.becomes(desktop.expected("right.png"), "right.png"), "");

  auto second = desktop.launch("second-errors.txt");
  EXPECT_EQ(second->wait(10000), 0) << desktop.errors("second-errors.txt");
  EXPECT_TRUE(program->running()) << "the first keeps running";
  EXPECT_EQ(desktop.becomes(desktop.expected("right.png"), "again.png"), "") << "and shows its lens";

  desktop.client->tap_key(KEY_RETURN_SYM);
  EXPECT_EQ(program->wait(5000), 0) << desktop.errors();
  EXPECT_EQ(desktop.becomes(desktop.pattern, "after.png"), "");
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandKeys, testing::Values(1, 2), [](const testing::TestParamInfo<int>& info) { return "scale" + std::to_string(info.param); });

// Tools, Options from the menu bar, closed with OK: the sheet over the
// frozen screen, then the screen as it was.
class WaylandScaled : public testing::TestWithParam<int> { };

TEST_P(WaylandScaled, OptionsSheetFromTheMenuBar)
{
  REQUIRE_SWAY();
  int scale = GetParam();
  Session session("wayland-options-" + std::to_string(scale));
  Desktop desktop(session, 1920, 1080, scale);
  ASSERT_TRUE(desktop.ready());
  const int bar = 1080 - 13;
  testenv::SessionResult expected = desktop.headless("launch\nwait 100\nshot launched.png\ndown " + at(25, bar) + "\nup\ndown " + at(40, 1080 - 64)
      + "\nup\nshot options.png\ndown " + at(1920 - 17, 13) + "\nup\nshot closed.png\nkey ctrl+Q\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.shows_program(desktop.expected("launched.png"))) << desktop.errors();
  auto tap = [&](int x, int y) {
    desktop.client->move(x, y);
    desktop.client->press();
    desktop.client->release();
  };
  tap(25, bar);
  tap(40, 1080 - 64);
  EXPECT_EQ(desktop.becomes(desktop.expected("options.png"), "options.png"), "");
  tap(1920 - 17, 13);
  EXPECT_EQ(desktop.becomes(desktop.expected("closed.png"), "closed.png"), "");
}

// Another client taking the keyboard (as a launcher or a lock screen does)
// is the loss of activation: the run ends with 0 and the desktop is back.
TEST_P(WaylandScaled, AnotherClientTakingTheKeyboardEndsTheRun)
{
  REQUIRE_SWAY();
  int scale = GetParam();
  Session session("wayland-focus-" + std::to_string(scale));
  Desktop desktop(session, 1920, 1080, scale);
  ASSERT_TRUE(desktop.ready());
  testenv::SessionResult expected = desktop.headless("launch\nwait 100\nshot launched.png\ndeactivate\n");
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.shows_program(desktop.expected("launched.png"))) << desktop.errors();
  desktop.client->take_keyboard();
  EXPECT_EQ(program->wait(5000), 0) << desktop.errors();
}

// The registry file the run leaves parses, and the settings in it are kept.
void expect_registry_intact(Session& session)
{
  std::string text = testenv::readText(session.deviceFolder() / "system.reg");
  EXPECT_EQ(text.rfind("WINE REGISTRY Version 2", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("\"TapNHold\"=dword:00000001"), std::string::npos);
  Session check(session.folder().filename().string() + "-check");
  std::filesystem::copy(session.deviceFolder(), check.deviceFolder(), std::filesystem::copy_options::recursive);
  testenv::SessionResult read = check.run("wait 1\n", { "--no-shell" });
  EXPECT_EQ(read.errors.find("set aside"), std::string::npos) << read.errors;
}

// The compositor killed during a drag: the run ends with its own exit code
// and the device folder is whole.
TEST_P(WaylandScaled, CompositorKilledDuringADrag)
{
  REQUIRE_SWAY();
  int scale = GetParam();
  Session session("wayland-killed-" + std::to_string(scale));
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  Desktop desktop(session, 1920, 1080, scale);
  ASSERT_TRUE(desktop.ready());
  testenv::SessionResult expected = desktop.headless("launch\nwait 100\nshot launched.png\n");
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.shows_program(desktop.expected("launched.png"))) << desktop.errors();
  desktop.client->drag(300, 300, 600, 500);
  // Killed with the stylus still down: dropping our client first would take
  // its virtual keyboard away, whose leave ends the run as a loss of focus.
  desktop.sway->kill_now();
  desktop.client.reset();
  EXPECT_EQ(program->wait(5000), 6);
  EXPECT_NE(desktop.errors().find("the Wayland compositor went away"), std::string::npos) << desktop.errors();
  expect_registry_intact(session);
}

// No compositor at the socket named, a backend that is not one, and a
// compositor that cannot copy the screen: clear errors, their own exit

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandScaled, testing::Values(1, 2), [](const testing::TestParamInfo<int>& info) { return "scale" + std::to_string(info.param); });

// codes, nothing left behind.
TEST(WaylandFaults, NoCompositorAndNoSnapshot)
{
  REQUIRE_SWAY();
  Session session("wayland-no-snapshot");
  Desktop desktop(session, 640, 480);
  ASSERT_TRUE(desktop.ready());
  std::vector<std::string> environment = desktop.sway->client_environment();
  environment.push_back("VITRELO_DEVICE=" + session.deviceFolder().string());
  std::vector<std::string> gone = environment;
  gone.push_back("WAYLAND_DISPLAY=wayland-none");
  testenv::ChildProcess unreachable({ VITRELO_EXE, "--backend", "wayland" }, "", gone, session.file("unreachable.txt").string());
  EXPECT_EQ(unreachable.wait(5000), 4);
  EXPECT_NE(testenv::readText(session.file("unreachable.txt")).find("cannot reach the Wayland compositor"), std::string::npos)
      << testenv::readText(session.file("unreachable.txt"));
  testenv::ChildProcess unknown({ VITRELO_EXE, "--backend", "mir" }, "", environment, session.file("unknown.txt").string());
  EXPECT_EQ(unknown.wait(5000), 2);
  EXPECT_NE(testenv::readText(session.file("unknown.txt")).find("--backend takes wayland or x11, not 'mir'"), std::string::npos);
  environment.push_back("VITRELO_WAYLAND_NO_SCREENCOPY=1");
  testenv::ChildProcess refused({ VITRELO_EXE }, "", environment, session.file("refused.txt").string());
  EXPECT_EQ(refused.wait(5000), 7);
  EXPECT_NE(testenv::readText(session.file("refused.txt")).find("nothing to magnify"), std::string::npos) << testenv::readText(session.file("refused.txt"));
  EXPECT_FALSE(std::filesystem::exists(session.deviceFolder() / "system.reg")) << "nothing left behind";
  EXPECT_EQ(desktop.becomes(desktop.pattern, "after.png"), "");
}

// Screencopy hidden: the snapshot goes through the desktop portal on a
// private session bus, with Debian's portal and its wlroots backend. Where
// the portal offers no Screenshot (this one needs an access dialog's backend
// besides) or refuses, the run ends with the portal's reason and 7, and
// nothing is left behind.
TEST(WaylandFaults, PortalWithoutScreenshotSaysWhy)
{
  REQUIRE_SWAY();
  Session session("wayland-portal");
  Desktop desktop(session, 640, 480);
  ASSERT_TRUE(desktop.ready());
  std::vector<std::string> environment = desktop.sway->client_environment();
  environment.push_back("VITRELO_DEVICE=" + session.deviceFolder().string());
  environment.push_back("VITRELO_WAYLAND_NO_SCREENCOPY=1");
  environment.push_back("XDG_CURRENT_DESKTOP=sway");
  testenv::ChildProcess run({ "dbus-run-session", "--", VITRELO_EXE }, "", environment, session.file("errors.txt").string());
  EXPECT_EQ(run.wait(60000), 7) << desktop.errors();
  std::string errors = desktop.errors();
  EXPECT_NE(errors.find("vitrelo: this Wayland compositor copies no screen for clients, and the desktop portal"), std::string::npos) << errors;
  EXPECT_NE(errors.find("nothing to magnify"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(session.deviceFolder() / "system.reg")) << "nothing left behind";
  EXPECT_EQ(desktop.becomes(desktop.pattern, "after.png"), "");
}

// No session bus at all: the same clear end.
TEST(WaylandFaults, NoSessionBusSaysWhy)
{
  REQUIRE_SWAY();
  Session session("wayland-no-bus");
  Desktop desktop(session, 640, 480);
  ASSERT_TRUE(desktop.ready());
  std::vector<std::string> environment = desktop.sway->client_environment();
  environment.push_back("VITRELO_DEVICE=" + session.deviceFolder().string());
  environment.push_back("VITRELO_WAYLAND_NO_SCREENCOPY=1");
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + session.file("no-bus").string());
  testenv::ChildProcess run({ VITRELO_EXE }, "", environment, session.file("errors.txt").string());
  EXPECT_EQ(run.wait(10000), 7) << desktop.errors();
  EXPECT_NE(desktop.errors().find("no session bus"), std::string::npos) << desktop.errors();
}

// The portal path whole: Debian's portal and its wlroots backend on a
// private session bus (with the media server the backend needs), screencopy
// hidden from vitrelo. The portal exports its Screenshot call only where a
// backend also names the access dialog, so the test's copy of the backend's
// description names it. The snapshot comes through the portal's picture:
// the frozen screen and the lens are the headless device's.
TEST(WaylandPortal, SnapshotThroughThePortal)
{
  REQUIRE_SWAY();
  Session session("wayland-portal-shot");
  Desktop desktop(session, 640, 480);
  ASSERT_TRUE(desktop.ready());
  testenv::SessionResult expected = desktop.headless("launch\nwait 100\nshot launched.png\ndown 200 150\nmove 330 260\nshot drag.png\nup\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;

  std::filesystem::path portals = session.file("portals"), runtime = session.file("runtime");
  std::filesystem::create_directories(portals);
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::string description = testenv::readText("/usr/share/xdg-desktop-portal/portals/wlr.portal");
  size_t interfaces = description.find("Interfaces=");
  ASSERT_NE(interfaces, std::string::npos) << description;
  description.insert(interfaces + 11, "org.freedesktop.impl.portal.Access;");
  std::ofstream(portals / "wlr.portal") << description;

  std::vector<std::string> environment { "XDG_RUNTIME_DIR=" + runtime.string(), "WAYLAND_DISPLAY=" + desktop.sway->socket_path(), "DISPLAY=",
    "XCURSOR_PATH=" + desktop.sway->runtime_dir() + "/icons", "XCURSOR_THEME=invisible", "XDG_CURRENT_DESKTOP=sway",
    "XDG_DESKTOP_PORTAL_DIR=" + portals.string(), "VITRELO_WAYLAND_NO_SCREENCOPY=1", "VITRELO_DEVICE=" + session.deviceFolder().string() };
  const char* run_with_media_server = "pipewire 2>/dev/null & server=$!; \"$0\"; code=$?; kill $server; wait $server; exit $code";
  testenv::ChildProcess program({ "dbus-run-session", "--", "sh", "-c", run_with_media_server, VITRELO_EXE }, "", environment,
      session.file("errors.txt").string());
  EXPECT_TRUE(desktop.shows_program(desktop.expected("launched.png"))) << desktop.errors();
  desktop.client->drag(200, 150, 330, 260);
  EXPECT_EQ(desktop.becomes(desktop.expected("drag.png"), "drag.png"), "");
  desktop.client->release();
  EXPECT_EQ(program.wait(10000), 0) << desktop.errors();
  EXPECT_EQ(desktop.becomes(desktop.pattern, "after.png"), "");
}

}
