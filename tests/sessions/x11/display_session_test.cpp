// Scripted sessions run twice: on the headless device, and in the device's
// window on an X server of the test's own (with and without a window
// manager, at scale 1 and 2), the script's input injected through XTest and
// the screen read back from the server. Every shot must be equal, pixel for
// pixel (each pixel a scale × scale block in the window).
#include "tests/support/fixtures.h"
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"
#include "tests/support/x11_client.h"
#include "tests/support/xvfb.h"

#include "platform/shell/start_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using testenv::Session;
using testenv::XClient;

struct SessionCase {
  const char* name;
  bool shell;
  bool tap_and_hold;
  const char* script;
};

// The sessions that fit a live display: touches, moves, holds, keys and
// shots (no scripted commands, typing or device time in the billions).
const SessionCase SESSIONS[] = {
  { "drag", false, false, "launch\ndown 100 150\nshot a.png\nmove 101 150\nshot b.png\nmove 200 230\nshot c.png\nmove 30 40\nshot d.png\nup\nshot e.png\n" },
  { "shell", true, false, "launch\ndown 120 160\nshot a.png\nmove 60 250\nshot b.png\nup\nshot c.png\n" },
  { "keys", false, true, "launch\ndown 100 150\nup\nshot a.png\nkey RIGHT\nkey RIGHT\nshot b.png\nkey UP\nshot c.png\nkey RETURN\nshot d.png\n" },
  // Holding still ends the run: no shot of the lens before it, as on real
  // time a slow machine could not take one in the 500 ms.
  { "hold", false, true, "launch\ndown 50 60\nhold 700\nshot b.png\nup\n" },
  // After the run, the help viewer from the Start menu: scrolled by keys
  // and a drag, closed by its OK.
  { "help", true, false,
      "launch\ndown 100 150\nup\nwait 300\ndown 20 12\nup\nwait 300\ndown 40 59\nup\nshot a.png\nkey DOWN\nkey DOWN\nshot b.png\n"
      "down 100 250\nmove 100 200\nmove 100 150\nup\nshot c.png\ndown 223 13\nup\nshot d.png\n" },
};

uint32_t keysym_of(const std::string& name)
{
  static const std::map<std::string, uint32_t> named { { "RETURN", 0xff0d }, { "LEFT", 0xff51 }, { "UP", 0xff52 }, { "RIGHT", 0xff53 },
    { "DOWN", 0xff54 }, { "TAB", 0xff09 }, { "ESCAPE", 0xff1b } };
  auto found = named.find(name);
  if (found != named.end())
    return found->second;
  return name.size() == 1 ? uint32_t(std::tolower(static_cast<unsigned char>(name[0]))) : 0;
}

device::Image enlarged(const device::Image& image, int scale)
{
  device::Image out { image.width * scale, image.height * scale, {} };
  out.rgb.reserve(size_t(out.width) * size_t(out.height) * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* pixel = &image.rgb[(size_t(y / scale) * size_t(image.width) + size_t(x / scale)) * 3];
      out.rgb.insert(out.rgb.end(), pixel, pixel + 3);
    }
  return out;
}

// The window's size as the server has it.
std::pair<int, int> window_size(XClient& x, xcb_window_t window)
{
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr);
  std::pair<int, int> size { reply ? reply->width : 0, reply ? reply->height : 0 };
  std::free(reply);
  return size;
}

// Where the device's screen lies on the X screen: centred in its window,
// whatever size a window manager gave that.
std::pair<int, int> screen_origin(XClient& x, xcb_window_t window, int width, int height)
{
  auto [left, top] = x.origin(window);
  auto [window_width, window_height] = window_size(x, window);
  return { left + std::max(0, (window_width - width) / 2), top + std::max(0, (window_height - height) / 2) };
}

class DisplaySession : public testing::TestWithParam<std::tuple<int, bool, int>> { };

TEST_P(DisplaySession, WindowShowsWhatTheHeadlessDeviceShows)
{
  if (!testenv::Xvfb::installed())
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
  auto [session_index, window_manager, scale] = GetParam();
  const SessionCase& c = SESSIONS[session_index];
  std::string name = std::string("x11-") + c.name + "-" + std::to_string(scale) + (window_manager ? "-wm" : "");
  Session headless(name + "-headless"), live(name + "-live");
  std::vector<std::string> options;
  if (!c.shell) {
    device::Image pattern = testenv::patternImage(240, 320, 5);
    ASSERT_EQ(device::write_png_file(pattern, headless.file("pattern.png")), "");
    options = { "--no-shell", "--screen", headless.file("pattern.png").string() };
  }
  for (const Session* session : { &headless, &live })
    if (c.tap_and_hold)
      testenv::writeSettingsFile(session->deviceFolder(), { { "TapNHold", 1 } });
  testenv::SessionResult expected = headless.run(c.script, options);
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;

  testenv::Xvfb server("640x700x24");
  ASSERT_TRUE(server.running());
  XClient x(server.display());
  std::unique_ptr<testenv::ChildProcess> manager;
  if (window_manager) {
    manager = std::make_unique<testenv::ChildProcess>(std::vector<std::string> { "matchbox-window-manager", "-use_titlebar", "no" }, server.display());
    for (int i = 0; i < 500 && !x.window_manager_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(x.window_manager_running());
  }
  std::vector<std::string> argv { VITRELO_DEVICE_EXE, "--display", "--scale", std::to_string(scale), "--device", live.deviceFolder().string(), "--log",
    live.file("device.log").string() };
  argv.insert(argv.end(), options.begin(), options.end());
  testenv::ChildProcess device(argv, server.display());
  std::optional<xcb_window_t> window = x.wait_for_window("vitrelo-device");
  ASSERT_TRUE(window) << "no device window appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a window manager has placed it
  auto [left, top] = screen_origin(x, *window, 240 * scale, 320 * scale);
  auto at = [&, left = left, top = top](int px, int py) { return std::pair<int, int> { left + px * scale + scale / 2, top + py * scale + scale / 2 }; };

  std::istringstream lines(c.script);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string verb, arg;
    words >> verb;
    if (verb == "down" || verb == "move") {
      int px = 0, py = 0;
      words >> px >> py;
      auto [sx, sy] = at(px, py);
      x.fake(XCB_MOTION_NOTIFY, 0, sx, sy);
      if (verb == "down")
        x.fake(XCB_BUTTON_PRESS, 1);
      x.sync();
    } else if (verb == "up") {
      x.fake(XCB_BUTTON_RELEASE, 1);
      x.sync();
    } else if (verb == "hold" || verb == "wait") {
      int ms = 0;
      words >> ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else if (verb == "key") {
      words >> arg;
      x.tap_key(keysym_of(arg));
    } else if (verb == "shot") {
      words >> arg;
      device::Image want = enlarged(headless.shot(arg), scale);
      // The device draws in its own time: the window must come to show it.
      std::string difference;
      for (int attempt = 0; attempt < 150; ++attempt) {
        difference = testenv::compareScreens(x.read_rgb(left, top, want.width, want.height), want);
        if (difference.empty())
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      EXPECT_EQ(difference, "") << "shot " << arg << " after: " << line;
    }
  }
  x.close(*window);
  EXPECT_EQ(device.wait(5000), 0) << testenv::readText(live.file("device.log"));
}

std::string DisplayCaseName(const testing::TestParamInfo<std::tuple<int, bool, int>>& info)
{
  auto [session, window_manager, scale] = info.param;
  return std::string(SESSIONS[session].name) + (window_manager ? "_matchbox" : "_bare") + "_scale" + std::to_string(scale);
}

INSTANTIATE_TEST_SUITE_P(X11, DisplaySession, testing::Combine(testing::Range(0, int(std::size(SESSIONS))), testing::Bool(), testing::Values(1, 2)),
    DisplayCaseName);

}

namespace {

enum class Restart { AssignedButton, StartMenu };

// When the program ends the device stays on its home screen; the hardware
// button assigned to the program (F3 for button 3), or the Start menu's
// entry, starts it again.
class DisplayRestart : public testing::TestWithParam<Restart> { };

TEST_P(DisplayRestart, TheProgramStartsAgainAfterItEnded)
{
  if (!testenv::Xvfb::installed())
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
  Session live("x11-button");
  std::filesystem::create_directories(live.deviceFolder());
  std::ofstream(live.deviceFolder() / "system.reg") << "WINE REGISTRY Version 2\n\n[SOFTWARE\\\\Microsoft\\\\Shell\\\\Keys\\\\40C3] 0\n"
                                                      "@=\"\\\"\\\\Program Files\\\\Vitrelo\\\\Vitrelo.exe\\\"\"\n";
  testenv::Xvfb server("640x700x24");
  ASSERT_TRUE(server.running());
  XClient x(server.display());
  testenv::ChildProcess device({ VITRELO_DEVICE_EXE, "--display", "--device", live.deviceFolder().string(), "--log", live.file("device.log").string() },
      server.display(), {}, live.file("errors.txt").string());
  std::optional<xcb_window_t> window = x.wait_for_window("vitrelo-device");
  ASSERT_TRUE(window);
  auto log_has = [&](const std::string& text, size_t times) {
    for (int i = 0; i < 300; ++i) {
      std::string log = testenv::readText(live.file("device.log"));
      size_t count = 0;
      for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
      if (count >= times)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  auto [left, top] = screen_origin(x, *window, 240, 320);
  auto tap = [&, left = left, top = top] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the program's window is up
    x.fake(XCB_MOTION_NOTIFY, 0, left + 100, top + 150);
    x.fake(XCB_BUTTON_PRESS, 1);
    x.fake(XCB_BUTTON_RELEASE, 1);
    x.sync();
  };
  ASSERT_TRUE(log_has("start \\Program Files\\Vitrelo\\Vitrelo.exe", 1)) << testenv::readText(live.file("errors.txt"));
  tap(); // a touch and a lift end the run
  ASSERT_TRUE(log_has("exit code 0", 1)) << testenv::readText(live.file("device.log"));
  if (GetParam() == Restart::AssignedButton) {
    x.tap_key(0xffc0); // F3
  } else {
    auto tap_at = [&, left = left, top = top](int px, int py) {
      x.fake(XCB_MOTION_NOTIFY, 0, left + px, top + py);
      x.fake(XCB_BUTTON_PRESS, 1);
      x.fake(XCB_BUTTON_RELEASE, 1);
      x.sync();
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the home screen is back
    tap_at(20, 12); // Start
    RECT vitrelo = shell::start_menu_entry_rect(0);
    int x_entry = (vitrelo.left + vitrelo.right) / 2, y_entry = (vitrelo.top + vitrelo.bottom) / 2;
    // As a hand does, the entry is tapped once the menu shows (white over
    // the Today page's blue band there).
    auto menu_shown = [&, left = left, top = top] {
      device::Image pixel = x.read_rgb(left + x_entry, top + y_entry, 1, 1);
      return pixel.rgb.size() == 3 && pixel.rgb[0] == 255 && pixel.rgb[1] == 255 && pixel.rgb[2] == 255;
    };
    for (int i = 0; i < 300 && !menu_shown(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(menu_shown()) << "the Start menu did not appear";
    tap_at(x_entry, y_entry);
  }
  EXPECT_TRUE(log_has("start \\Program Files\\Vitrelo\\Vitrelo.exe", 2)) << testenv::readText(live.file("device.log"));
  tap();
  EXPECT_TRUE(log_has("exit code 0", 2)) << testenv::readText(live.file("device.log"));
  x.close(*window);
  EXPECT_EQ(device.wait(5000), 0);
}

INSTANTIATE_TEST_SUITE_P(X11, DisplayRestart, testing::Values(Restart::AssignedButton, Restart::StartMenu),
    [](const testing::TestParamInfo<Restart>& info) { return info.param == Restart::StartMenu ? "StartMenu" : "AssignedButton"; });

}

namespace {

using testenv::Session;
using testenv::XClient;

class DeviceWindowSize : public testing::TestWithParam<std::tuple<bool, int>> { };

// The window asks for the device's size and no other (minimum = maximum);
// a window manager that gives it more anyway (matchbox fills the screen)
// gets the device's screen centred on a plain black ground, and a touch on
// it lands where it shows.
TEST_P(DeviceWindowSize, AsksForAFixedSizeAndCentresTheScreenInAnyOther)
{
  if (!testenv::Xvfb::installed())
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
  auto [window_manager, scale] = GetParam();
  const int width = 240 * scale, height = 320 * scale;
  Session headless(std::string("x11-size-headless-") + std::to_string(scale)), live(std::string("x11-size-live-") + std::to_string(scale));
  device::Image pattern = testenv::patternImage(240, 320, 5);
  ASSERT_EQ(device::write_png_file(pattern, headless.file("pattern.png")), "");
  std::vector<std::string> options { "--no-shell", "--screen", headless.file("pattern.png").string() };
  testenv::SessionResult expected = headless.run("launch\nshot a.png\ndown 60 250\nshot b.png\nup\n", options);
  ASSERT_EQ(expected.exitCode, 0) << expected.errors;

  testenv::Xvfb server("800x720x24");
  ASSERT_TRUE(server.running());
  XClient x(server.display());
  std::unique_ptr<testenv::ChildProcess> manager;
  if (window_manager) {
    manager = std::make_unique<testenv::ChildProcess>(std::vector<std::string> { "matchbox-window-manager", "-use_titlebar", "no" }, server.display());
    for (int i = 0; i < 500 && !x.window_manager_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(x.window_manager_running());
  }
  std::vector<std::string> argv { VITRELO_DEVICE_EXE, "--display", "--scale", std::to_string(scale), "--device", live.deviceFolder().string() };
  argv.insert(argv.end(), options.begin(), options.end());
  testenv::ChildProcess device(argv, server.display());
  std::optional<xcb_window_t> window = x.wait_for_window("vitrelo-device");
  ASSERT_TRUE(window) << "no device window appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a window manager has placed it

  std::string hints = x.property(*window, XCB_ATOM_WM_NORMAL_HINTS);
  ASSERT_EQ(hints.size(), 18u * 4u);
  uint32_t field[18];
  std::memcpy(field, hints.data(), sizeof field);
  EXPECT_EQ(field[0] & (16 | 32), 16u | 32u) << "PMinSize and PMaxSize";
  EXPECT_EQ(std::vector<uint32_t>(field + 5, field + 9), (std::vector<uint32_t> { uint32_t(width), uint32_t(height), uint32_t(width), uint32_t(height) }));

  auto [window_width, window_height] = window_size(x, *window);
  if (!window_manager) {
    EXPECT_EQ(std::pair(window_width, window_height), std::pair(width, height));
  }
  auto [window_left, window_top] = x.origin(*window);
  auto [left, top] = screen_origin(x, *window, width, height);
  auto shows = [&](const device::Image& want) {
    std::string difference;
    for (int attempt = 0; attempt < 150; ++attempt) {
      difference = testenv::compareScreens(x.read_rgb(left, top, width, height), enlarged(want, scale));
      if (difference.empty())
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return difference;
  };
  EXPECT_EQ(shows(headless.shot("a.png")), "");
  device::Image whole = x.read_rgb(window_left, window_top, window_width, window_height);
  EXPECT_EQ(device::write_png_file(whole, live.file("window.png")), ""); // to look at
  size_t ground = 0;
  for (int y = 0; y < window_height; ++y)
    for (int x0 = 0; x0 < window_width; ++x0) {
      bool inside = x0 >= left - window_left && x0 < left - window_left + width && y >= top - window_top && y < top - window_top + height;
      const uint8_t* pixel = &whole.rgb[(size_t(y) * size_t(window_width) + size_t(x0)) * 3];
      if (!inside && (pixel[0] | pixel[1] | pixel[2]) != 0)
        ++ground;
    }
  EXPECT_EQ(ground, 0u) << "pixels around the screen that are not black";

  x.fake(XCB_MOTION_NOTIFY, 0, left + 60 * scale + scale / 2, top + 250 * scale + scale / 2);
  x.fake(XCB_BUTTON_PRESS, 1);
  x.sync();
  EXPECT_EQ(shows(headless.shot("b.png")), "") << "the lens where the touch landed";
  x.fake(XCB_BUTTON_RELEASE, 1);
  x.close(*window);
  EXPECT_EQ(device.wait(5000), 0);
}

INSTANTIATE_TEST_SUITE_P(X11, DeviceWindowSize, testing::Combine(testing::Bool(), testing::Values(1, 2)),
    [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
      return std::string(std::get<0>(info.param) ? "matchbox" : "bare") + "_scale" + std::to_string(std::get<1>(info.param));
    });

}
