// vitrelo on an X desktop of the test's own whose root shows a known
// pattern: what the server shows while the stylus drags must be what the
// headless device draws for the same session with the pattern as its
// screen; when the run ends the desktop is as it was. Then the ways a run
// ends (keys, another client taking the focus, a second instance) and the
// faults (no display, the server killed, no MIT-SHM, the window closed by
// the window manager).
#include "tests/support/fixtures.h"
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"
#include "tests/support/x11_client.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using testenv::Session;
using testenv::XClient;

#define REQUIRE_XVFB()                                  \
  if (!testenv::Xvfb::installed())                      \
  GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)"

constexpr const char* PROGRAM_CLASS = "VITRELO";

// The pattern as a screen of this depth shows it: at 16 bits each channel
// rounded to 565 and widened back, as the device's screenshots widen it.
device::Image desktop_pattern(int width, int height, int depth)
{
  device::Image image = testenv::patternImage(width, height, 9);
  if (depth == 16)
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
      uint8_t r = image.rgb[i] >> 3, g = image.rgb[i + 1] >> 2, b = image.rgb[i + 2] >> 3;
      image.rgb[i] = uint8_t(r << 3 | r >> 2);
      image.rgb[i + 1] = uint8_t(g << 2 | g >> 4);
      image.rgb[i + 2] = uint8_t(b << 3 | b >> 2);
    }
  return image;
}

// The root's background becomes the image.
void paint_root(XClient& x, const device::Image& image)
{
  xcb_pixmap_t pixmap = xcb_generate_id(x.c);
  xcb_create_pixmap(x.c, x.screen->root_depth, pixmap, x.screen->root, uint16_t(image.width), uint16_t(image.height));
  xcb_gcontext_t gc = xcb_generate_id(x.c);
  xcb_create_gc(x.c, gc, pixmap, 0, nullptr);
  bool deep = x.screen->root_depth != 16;
  int stride = deep ? image.width * 4 : (image.width * 2 + 3) & ~3;
  const int band = 32;
  std::vector<uint8_t> rows(size_t(stride) * band);
  for (int top = 0; top < image.height; top += band) {
    int count = std::min(band, image.height - top);
    for (int y = 0; y < count; ++y)
      for (int x0 = 0; x0 < image.width; ++x0) {
        const uint8_t* p = &image.rgb[(size_t(top + y) * size_t(image.width) + size_t(x0)) * 3];
        uint32_t v = deep ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2] : uint32_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
        std::memcpy(&rows[size_t(y) * size_t(stride) + size_t(x0) * (deep ? 4 : 2)], &v, deep ? 4 : 2);
      }
    xcb_put_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width), uint16_t(count), 0, int16_t(top), 0, x.screen->root_depth,
        uint32_t(stride * count), rows.data());
  }
  xcb_change_window_attributes(x.c, x.screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
  xcb_clear_area(x.c, 0, x.screen->root, 0, 0, 0, 0);
  xcb_free_gc(x.c, gc);
  xcb_free_pixmap(x.c, pixmap);
  x.sync();
}

// Polls the whole screen until it equals `want` (the program draws in its
// own time); the last difference, empty when it came.
std::string screen_becomes(XClient& x, const device::Image& want)
{
  std::string difference;
  for (int attempt = 0; attempt < 100; ++attempt) {
    difference = testenv::compareScreens(x.read_rgb(0, 0, want.width, want.height), want);
    if (difference.empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return difference;
}

bool window_gone(XClient& x, int timeout_ms = 3000)
{
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (!x.find_viewable(PROGRAM_CLASS))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A desktop with the pattern, and the program's runs on it.
struct Desktop {
  int width, height, depth;
  std::unique_ptr<testenv::Xvfb> server;
  std::unique_ptr<XClient> x;
  device::Image pattern;
  Session& session;

  Desktop(Session& session, int width, int height, int depth, std::vector<std::string> extra = {})
      : width(width)
      , height(height)
      , depth(depth)
      , server(std::make_unique<testenv::Xvfb>(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth), extra))
      , pattern(desktop_pattern(width, height, depth))
      , session(session)
  {
    if (!server->running())
      return;
    x = std::make_unique<XClient>(server->display());
    paint_root(*x, pattern);
    EXPECT_EQ(device::write_png_file(pattern, session.file("pattern.png")), "");
  }

  std::unique_ptr<testenv::ChildProcess> launch(const std::string& errors = "")
  {
    return std::make_unique<testenv::ChildProcess>(std::vector<std::string> { VITRELO_EXE }, server->display(),
        std::vector<std::string> { "VITRELO_DEVICE=" + session.deviceFolder().string() }, errors.empty() ? "" : session.file(errors).string());
  }

  // What the headless device shows for this script on the pattern.
  testenv::SessionResult headless(const std::string& script)
  {
    Session expected(session.folder().filename().string() + "-headless");
    if (std::filesystem::exists(session.deviceFolder()))
      std::filesystem::copy(session.deviceFolder(), expected.deviceFolder(), std::filesystem::copy_options::recursive);
    testenv::SessionResult result = expected.run(script, { "--no-shell", "--screen", session.file("pattern.png").string(), "--size",
      std::to_string(width) + "x" + std::to_string(height), "--depth", depth == 16 ? "16" : "32" });
    for (const auto& entry : std::filesystem::directory_iterator(expected.folder()))
      if (entry.path().extension() == ".png")
        std::filesystem::copy_file(entry.path(), session.file("expected-" + entry.path().filename().string()),
            std::filesystem::copy_options::overwrite_existing);
    return result;
  }
  device::Image expected(const std::string& shot) { return session.shot("expected-" + shot); }

  void drag(int from_x, int from_y, int to_x, int to_y)
  {
    x->fake(XCB_MOTION_NOTIFY, 0, from_x, from_y);
    x->fake(XCB_BUTTON_PRESS, 1);
    x->sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x->fake(XCB_MOTION_NOTIFY, 0, to_x, to_y);
    x->sync();
  }
};

struct Screen {
  int width, height, depth;
};

class DesktopDrag : public testing::TestWithParam<Screen> { };

// Press, drag, release: the lens over the real desktop, then the desktop as
// it was and no window of the program left.
TEST_P(DesktopDrag, LensOverTheDesktopThenTheDesktopAsItWas)
{
  REQUIRE_XVFB();
  Screen s = GetParam();
  Session session("x11-desktop-" + std::to_string(s.width) + "-" + std::to_string(s.depth));
  Desktop desktop(session, s.width, s.height, s.depth);
  ASSERT_TRUE(desktop.server->running());
  int x0 = s.width / 3, y0 = s.height / 3, x1 = s.width / 2 + 17, y1 = s.height / 2 + 9;
  testenv::SessionResult expected = desktop.headless("launch\ndown " + std::to_string(x0) + " " + std::to_string(y0) + "\nmove " + std::to_string(x1)
      + " " + std::to_string(y1) + "\nshot drag.png\nup\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;

  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.x->wait_for_window(PROGRAM_CLASS)) << testenv::readText(session.file("errors.txt"));
  desktop.drag(x0, y0, x1, y1);
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.expected("drag.png")), "") << "during the drag";
  desktop.x->fake(XCB_BUTTON_RELEASE, 1);
  desktop.x->sync();
  EXPECT_EQ(program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
  EXPECT_TRUE(window_gone(*desktop.x));
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.pattern), "") << "after the release";
}

INSTANTIATE_TEST_SUITE_P(X11, DesktopDrag, testing::Values(Screen { 1920, 1080, 24 }, Screen { 1024, 768, 16 }),
    [](const testing::TestParamInfo<Screen>& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "x" + std::to_string(info.param.depth); });

// Tap-and-hold: the lens stays after the lift and the arrows move it; a
// second vitrelo meanwhile brings the first forward and ends with 0; Enter
// ends the run.
TEST(DesktopSession, TapAndHoldKeysAndASecondInstance)
{
  REQUIRE_XVFB();
  Session session("x11-desktop-keys");
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  Desktop desktop(session, 640, 480, 24);
  ASSERT_TRUE(desktop.server->running());
  testenv::SessionResult expected = desktop.headless("launch\ndown 300 200\nup\nshot lifted.png\nkey RIGHT\nkey RIGHT\nshot right.png\nkey RETURN\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;

  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.x->wait_for_window(PROGRAM_CLASS)) << testenv::readText(session.file("errors.txt"));
  desktop.x->fake(XCB_MOTION_NOTIFY, 0, 300, 200);
  desktop.x->fake(XCB_BUTTON_PRESS, 1);
  desktop.x->fake(XCB_BUTTON_RELEASE, 1);
  desktop.x->sync();
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.expected("lifted.png")), "");
  desktop.x->tap_key(0xff53);
  desktop.x->tap_key(0xff53);
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.expected("right.png")), "");

  auto second = desktop.launch("second-errors.txt");
  EXPECT_EQ(second->wait(10000), 0) << testenv::readText(session.file("second-errors.txt"));
  EXPECT_TRUE(program->running()) << "the first keeps running";
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.expected("right.png")), "") << "and shows its lens";

  desktop.x->tap_key(0xff0d);
  EXPECT_EQ(program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
  EXPECT_TRUE(window_gone(*desktop.x));
}

// Another client taking the focus (as Alt+Tab does) is the loss of
// activation: the run ends with 0.
TEST(DesktopSession, AnotherClientTakingTheFocusEndsTheRun)
{
  REQUIRE_XVFB();
  Session session("x11-desktop-focus");
  Desktop desktop(session, 640, 480, 24);
  ASSERT_TRUE(desktop.server->running());
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.x->wait_for_window(PROGRAM_CLASS)) << testenv::readText(session.file("errors.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200)); // it takes the focus once mapped
  XClient& x = *desktop.x;
  xcb_window_t other = xcb_generate_id(x.c);
  uint32_t override_redirect = 1;
  xcb_create_window(x.c, XCB_COPY_FROM_PARENT, other, x.screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual,
      XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
  xcb_map_window(x.c, other);
  xcb_set_input_focus(x.c, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
  x.sync();
  EXPECT_EQ(program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
  EXPECT_TRUE(window_gone(x));
}

// The registry file the run leaves parses: the headless device reads it
// without setting it aside, and the settings in it are kept.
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

TEST(DesktopFaults, NoDisplayThereEndsAtOnce)
{
  REQUIRE_XVFB();
  Session session("x11-no-display");
  for (const std::vector<std::string>& argv : { std::vector<std::string> { VITRELO_EXE }, std::vector<std::string> { VITRELO_DEVICE_EXE, "--display" } }) {
    auto start = std::chrono::steady_clock::now();
    testenv::ChildProcess run(argv, testenv::unusedDisplay(), { "VITRELO_DEVICE=" + session.deviceFolder().string() }, session.file("errors.txt").string());
    EXPECT_EQ(run.wait(5000), 4) << argv[0];
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_NE(testenv::readText(session.file("errors.txt")).find("cannot open the X display"), std::string::npos) << testenv::readText(session.file("errors.txt"));
  }
}

// The server killed during a drag: the run ends as on a loss of
// activation, with its own exit code, and the device folder is whole.
TEST(DesktopFaults, ServerKilledDuringADrag)
{
  REQUIRE_XVFB();
  Session session("x11-server-killed");
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  Desktop desktop(session, 640, 480, 24);
  ASSERT_TRUE(desktop.server->running());
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.x->wait_for_window(PROGRAM_CLASS));
  desktop.drag(100, 100, 200, 150);
  desktop.x.reset();
  desktop.server->kill_now();
  EXPECT_EQ(program->wait(5000), 6);
  EXPECT_NE(testenv::readText(session.file("errors.txt")).find("the X server went away"), std::string::npos) << testenv::readText(session.file("errors.txt"));
  expect_registry_intact(session);
}

// Without MIT-SHM (as on a remote display) the same drag shows the same
// screen, through plain puts.
TEST(DesktopFaults, NoSharedMemoryStillShowsTheLens)
{
  REQUIRE_XVFB();
  Session session("x11-no-shm");
  Desktop desktop(session, 800, 600, 24, { "-extension", "MIT-SHM" });
  ASSERT_TRUE(desktop.server->running());
  testenv::SessionResult expected = desktop.headless("launch\ndown 200 200\nmove 420 330\nshot drag.png\nup\n");
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;
  auto program = desktop.launch("errors.txt");
  ASSERT_TRUE(desktop.x->wait_for_window(PROGRAM_CLASS)) << testenv::readText(session.file("errors.txt"));
  desktop.drag(200, 200, 420, 330);
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.expected("drag.png")), "");
  desktop.x->fake(XCB_BUTTON_RELEASE, 1);
  desktop.x->sync();
  EXPECT_EQ(program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.pattern), "");
}

// The window manager closing the program's full-screen window: the run
// ends with 0, as when the user leaves it, and nothing of it is left.
TEST(DesktopFaults, WindowClosedThroughTheWindowManager)
{
  REQUIRE_XVFB();
  Session session("x11-wm-close");
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 } });
  Desktop desktop(session, 640, 480, 24);
  ASSERT_TRUE(desktop.server->running());
  testenv::ChildProcess manager({ "matchbox-window-manager", "-use_titlebar", "no" }, desktop.server->display());
  for (int i = 0; i < 500 && !desktop.x->window_manager_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(desktop.x->window_manager_running());
  auto program = desktop.launch("errors.txt");
  std::optional<xcb_window_t> window = desktop.x->wait_for_window(PROGRAM_CLASS);
  ASSERT_TRUE(window) << testenv::readText(session.file("errors.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  desktop.x->close(*window);
  EXPECT_EQ(program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
  EXPECT_TRUE(window_gone(*desktop.x));
  expect_registry_intact(session);
}

}
