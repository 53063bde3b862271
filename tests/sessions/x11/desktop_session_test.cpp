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

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/wait.h>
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
std::string screen_becomes(XClient& x, const testenv::ExpectedScreen& want)
{
  std::string difference;
  for (int attempt = 0; attempt < 100; ++attempt) {
    difference = testenv::compareScreens(x.read_rgb(0, 0, want.image.width, want.image.height), want);
    if (difference.empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return difference;
}

std::string screen_becomes(XClient& x, const device::Image& want)
{
  return screen_becomes(x, testenv::ExpectedScreen { want, {} });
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

// A touch the moment the program's window shows is the run's first touch:
// launch after launch, pressed and moved as soon as the window is
// viewable, each shows the lens where the stylus went and ends the run on
// the release.
TEST(DesktopSession, ATouchAsSoonAsTheWindowShowsIsNeverLost)
{
  REQUIRE_XVFB();
  Session session("x11-desktop-first-touch");
  testenv::writeSettingsFile(session.deviceFolder(), { { "Horizontal", 120 }, { "Vertical", 160 } });
  Desktop desktop(session, 640, 480, 24);
  ASSERT_TRUE(desktop.server->running());
  XClient& x = *desktop.x;
  const testenv::ExpectedScreen lens = testenv::expectedLensScreen(desktop.pattern, testenv::LensOptions {}, 310, 205);
  constexpr int LAUNCHES = 40;
  for (int launch = 0; launch < LAUNCHES; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch));
    auto program = desktop.launch("errors.txt");
    bool shown = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10); !shown && std::chrono::steady_clock::now() < until;)
      shown = x.find_viewable(PROGRAM_CLASS).has_value();
    ASSERT_TRUE(shown) << testenv::readText(session.file("errors.txt"));
    x.fake(XCB_MOTION_NOTIFY, 0, 300, 200);
    x.fake(XCB_BUTTON_PRESS, 1);
    x.fake(XCB_MOTION_NOTIFY, 0, 310, 205);
    x.sync();
    EXPECT_EQ(screen_becomes(x, lens), "");
    x.fake(XCB_BUTTON_RELEASE, 1);
    x.sync();
    ASSERT_EQ(program->wait(3000), 0) << testenv::readText(session.file("errors.txt"));
    ASSERT_TRUE(window_gone(x));
  }
}

// Starts matchbox on the desktop's server and waits until it manages it.
std::unique_ptr<testenv::ChildProcess> start_window_manager(Desktop& desktop)
{
  auto manager = std::make_unique<testenv::ChildProcess>(std::vector<std::string> { "matchbox-window-manager", "-use_titlebar", "no" },
      desktop.server->display());
  for (int i = 0; i < 500 && !desktop.x->window_manager_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(desktop.x->window_manager_running());
  return manager;
}

// The program started on a 640 x 480 desktop, under matchbox or none, and
// its window up and focused.
struct RunningProgram {
  Desktop desktop;
  std::unique_ptr<testenv::ChildProcess> manager;
  std::unique_ptr<testenv::ChildProcess> program;

  RunningProgram(Session& session, bool window_manager)
      : desktop(session, 640, 480, 24)
  {
    if (!desktop.server->running())
      return;
    if (window_manager)
      manager = start_window_manager(desktop);
    program = desktop.launch("errors.txt");
    if (desktop.x->wait_for_window(PROGRAM_CLASS))
      std::this_thread::sleep_for(std::chrono::milliseconds(200)); // it takes the focus once mapped
  }
  bool started() { return program && desktop.x->find_viewable(PROGRAM_CLASS); }
};

// The first lens reaches into the band of the menu bar, which the touch
// hides: on the desktop too the lens is whole there, with and without a
// window manager.
class DesktopFirstLens : public testing::TestWithParam<bool> { };

TEST_P(DesktopFirstLens, TheFirstLensIsWholeWhereTheMenuBarWas)
{
  REQUIRE_XVFB();
  bool window_manager = GetParam();
  Session session(std::string("x11-desktop-first-lens") + (window_manager ? "-wm" : ""));
  testenv::writeSettingsFile(session.deviceFolder(), { { "TapNHold", 1 }, { "Horizontal", 120 }, { "Vertical", 160 } });
  RunningProgram run(session, window_manager);
  ASSERT_TRUE(run.started()) << testenv::readText(session.file("errors.txt"));
  XClient& x = *run.desktop.x;
  x.fake(XCB_MOTION_NOTIFY, 0, 300, 440);
  x.fake(XCB_BUTTON_PRESS, 1);
  x.fake(XCB_BUTTON_RELEASE, 1);
  x.sync();
  EXPECT_EQ(screen_becomes(x, testenv::expectedLensScreen(run.desktop.pattern, testenv::LensOptions {}, 300, 440)), "");
  x.tap_key(0xff0d);
  EXPECT_EQ(run.program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
}

INSTANTIATE_TEST_SUITE_P(X11, DesktopFirstLens, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "matchbox" : "bare"; });

// Another client taking the focus (as Alt+Tab does) is the loss of
// activation: the run ends with 0, with and without a window manager.
class DesktopFocus : public testing::TestWithParam<bool> { };

TEST_P(DesktopFocus, AnotherClientTakingTheFocusEndsTheRun)
{
  REQUIRE_XVFB();
  bool window_manager = GetParam();
  Session session(std::string("x11-desktop-focus") + (window_manager ? "-wm" : ""));
  RunningProgram run(session, window_manager);
  ASSERT_TRUE(run.started()) << testenv::readText(session.file("errors.txt"));
  Desktop& desktop = run.desktop;
  auto& program = run.program;
  XClient& x = *desktop.x;
  xcb_window_t other = xcb_generate_id(x.c);
  uint32_t override_redirect = window_manager ? 0 : 1;
  xcb_create_window(x.c, XCB_COPY_FROM_PARENT, other, x.screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual,
      XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
  xcb_map_window(x.c, other);
  x.sync();
  for (int i = 0; i < 100 && !x.viewable(other); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  xcb_set_input_focus(x.c, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
  x.sync();
  EXPECT_EQ(program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
  EXPECT_TRUE(window_gone(x));
}

// Help on the desktop opens in the host's browser: the Options sheet's link
// starts xdg-open (a fake one on PATH that records its argument) on the
// page's file URL, with no setting needed.
TEST(DesktopSession, TheHelpLinkOpensThePageInTheHostsBrowser)
{
  REQUIRE_XVFB();
  Session session("x11-desktop-help");
  std::filesystem::path bin = session.file("bin"), record = session.file("browser.txt");
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  Desktop desktop(session, 640, 480, 24);
  ASSERT_TRUE(desktop.server->running());
  std::string path = "PATH=" + bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  testenv::ChildProcess program({ VITRELO_EXE }, desktop.server->display(),
      { "VITRELO_DEVICE=" + session.deviceFolder().string(), path }, session.file("errors.txt").string());
  XClient& x = *desktop.x;
  ASSERT_TRUE(x.wait_for_window(PROGRAM_CLASS)) << testenv::readText(session.file("errors.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto click = [&x](int at_x, int at_y) {
    x.fake(XCB_MOTION_NOTIFY, 0, at_x, at_y);
    x.fake(XCB_BUTTON_PRESS, 1);
    x.fake(XCB_BUTTON_RELEASE, 1);
    x.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  click(63, 480 - 13);  // the menu bar's Options button
  click(122, 480 - 31); // the sheet's help link
  std::string opened;
  for (int waited = 0; waited < 5000 && opened.empty(); waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    opened = testenv::readText(record);
  }
  EXPECT_EQ(opened, "file://" + std::filesystem::absolute(session.deviceFolder() / "Windows" / "Vitrelo.htm").string() + "\n")
      << testenv::readText(session.file("errors.txt"));
  EXPECT_TRUE(program.running()) << "the sheet stays open over the run";
}

INSTANTIATE_TEST_SUITE_P(X11, DesktopFocus, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "matchbox" : "bare"; });

struct HostArguments {
  const char* arguments;
  int exit_code;
  const char* output; // a part of standard output, or of standard error when the run is refused
};

// The executable's own options print and end at once, on a display too (the
// desktop is never taken); any other argument is refused before it starts.
TEST(DesktopSession, HostOptionsPrintAndEndAndOtherArgumentsAreRefused)
{
  REQUIRE_XVFB();
  Session session("x11-host-options");
  Desktop desktop(session, 320, 240, 24);
  ASSERT_TRUE(desktop.server->running());
  const HostArguments cases[] = {
    { "--help", 0, "usage: vitrelo [--backend wayland|x11] [--help | --version]" },
    { "--version", 0, "vitrelo 1.41" },
    { "--frobnicate", 2, "vitrelo: unknown argument '--frobnicate'" },
    { "file.txt", 2, "unknown argument 'file.txt'" },
    { "--help extra", 2, "unexpected argument 'extra'" },
    { "--version --help", 2, "unexpected argument '--help'" },
  };
  for (const HostArguments& c : cases) {
    SCOPED_TRACE(c.arguments);
    // `timeout` keeps a run that took the desktop from hanging the test.
    std::string command = "DISPLAY=" + desktop.server->display() + " VITRELO_DEVICE=" + session.deviceFolder().string() + " timeout 5 " + VITRELO_EXE
        + " " + c.arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe.get()))
      output.append(buffer, read);
    int status = pclose(pipe.release());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exit_code) << output;
    EXPECT_NE(output.find(c.output), std::string::npos) << output;
    EXPECT_FALSE(desktop.x->find_viewable(PROGRAM_CLASS));
  }
  EXPECT_FALSE(std::filesystem::exists(session.deviceFolder())) << "the device never came up";
  EXPECT_EQ(screen_becomes(*desktop.x, desktop.pattern), "");
}

constexpr const char* DIALOG_CLASS = "#32770";

struct DialogClosing {
  const char* name;
  std::function<void(XClient&)> open;
  std::function<void(XClient&)> close;
};

void tap(XClient& x, int px, int py)
{
  x.fake(XCB_MOTION_NOTIFY, 0, px, py);
  x.fake(XCB_BUTTON_PRESS, 1);
  x.fake(XCB_BUTTON_RELEASE, 1);
  x.sync();
}

class DesktopDialogs : public testing::TestWithParam<bool> { };

// Closing a dialog hands the focus back to the program, or (without a
// window manager) lets it fall back to the root: neither is another
// program taking it, and the run goes on. Only Ctrl+Q ends it here.
TEST_P(DesktopDialogs, ClosingADialogDoesNotEndTheRun)
{
  REQUIRE_XVFB();
  bool window_manager = GetParam();
  Session session(std::string("x11-desktop-dialogs") + (window_manager ? "-wm" : ""));
  RunningProgram run(session, window_manager);
  ASSERT_TRUE(run.started()) << testenv::readText(session.file("errors.txt"));
  Desktop& desktop = run.desktop;
  auto& program = run.program;
  const int width = desktop.width, height = desktop.height, bar = height - 13;

  auto ok = [&](XClient& x) { tap(x, width - 17, 13); };
  auto capture = [&](XClient& x) { tap(x, 87, bar); };
  const DialogClosing closings[] = {
    { "About by its OK", [](XClient& x) { x.key(0xffe3, true); x.tap_key('a'); x.key(0xffe3, false); x.sync(); }, ok },
    { "Options by its OK", [&](XClient& x) { tap(x, 63, bar); }, ok },
    { "save dialog by Escape", capture, [](XClient& x) { x.tap_key(0xff1b); } },
    { "save dialog by Cancel", capture, [&](XClient& x) { tap(x, width - 40, height - 15); } },
    { "save dialog by Save", capture, [](XClient& x) {
        for (char letter : std::string("kept"))
          x.tap_key(uint32_t(letter));
        x.tap_key(0xff0d);
      } },
  };
  XClient& x = *desktop.x;
  for (const DialogClosing& closing : closings) {
    SCOPED_TRACE(closing.name);
    closing.open(x);
    ASSERT_TRUE(x.wait_for_window(DIALOG_CLASS, 5000)) << "the dialog did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    closing.close(x);
    for (int i = 0; i < 300 && x.find_viewable(DIALOG_CLASS); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(x.find_viewable(DIALOG_CLASS)) << "the dialog stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(program->running()) << "the run ended: " << testenv::readText(session.file("errors.txt"));
    EXPECT_TRUE(x.find_viewable(PROGRAM_CLASS));
  }
  x.key(0xffe3, true);
  x.tap_key('q');
  x.key(0xffe3, false);
  x.sync();
  EXPECT_EQ(program->wait(5000), 0) << testenv::readText(session.file("errors.txt"));
  std::filesystem::path documents = session.deviceFolder() / "My Documents";
  EXPECT_TRUE(std::filesystem::exists(documents / "kept.bmp"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents), std::filesystem::directory_iterator()), 1) << "Escape and Cancel save nothing";
}

INSTANTIATE_TEST_SUITE_P(X11, DesktopDialogs, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "matchbox" : "bare"; });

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
