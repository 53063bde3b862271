// vitrelo-device --display on a Wayland compositor: the device's screen in
// a fixed-size toplevel, each device pixel a scale × scale block, the same
// pixels as the headless device's; the compositor going away switches the
// device off with 6.
#include "tests/sessions/wayland/headless_sway.h"
#include "tests/support/fixtures.h"
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using testenv::HeadlessSway;
using testenv::Session;

// The part of `image` at (left, top) of `want`'s size.
device::Image crop(const device::Image& image, int left, int top, int width, int height)
{
  // The buffer starts zeroed, so where `image` ends before the crop does, the rest stays black. A
  // grab that is too small then shows up as a difference instead of being read past its end.
  device::Image part { width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3) };
  for (int y = 0; y < height && top + y < image.height; ++y)
    for (int x = 0; x < width && left + x < image.width; ++x)
      std::memcpy(&part.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3], &image.rgb[(size_t(top + y) * size_t(image.width) + size_t(left + x)) * 3], 3);
  return part;
}

// Integer division maps each target pixel back to its source: at scale 2, columns 0 and 1 read
// source column 0, and columns 2 and 3 read column 1. No blending takes place, so the result can
// be compared exactly.
device::Image enlarged(const device::Image& image, int scale)
{
  device::Image big { image.width * scale, image.height * scale, std::vector<uint8_t>(size_t(image.width * scale) * size_t(image.height * scale) * 3) };
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      std::memcpy(&big.rgb[(size_t(y) * size_t(big.width) + size_t(x)) * 3], &image.rgb[(size_t(y / scale) * size_t(image.width) + size_t(x / scale)) * 3], 3);
  return big;
}

// The headless run supplies the reference picture, and the windowed device gets the same pattern
// file. Its window is then cut out of the compositor's output and compared. The compositor is
// killed only after that comparison, because grabs need it alive.
TEST(WaylandDeviceWindow, ShowsTheDeviceScreenEnlargedThenSwitchesOffWhenTheCompositorGoes)
{
  if (!HeadlessSway::installed())
    GTEST_SKIP() << "sway and grim are not installed (scripts/setup.sh installs them)";
  Session session("wayland-device-window");
  // The borders are switched off because the crop position below is worked out from the bare
  // window size.
  HeadlessSway sway(1024, 768, 1, { "default_floating_border none", "default_border none" });
  ASSERT_TRUE(sway.running());
  device::Image pattern = testenv::patternImage(240, 320, 5);
  ASSERT_EQ(device::write_png_file(pattern, session.file("pattern.png")), "");
  Session headless("wayland-device-window-headless");
  testenv::SessionResult expected = headless.run("launch\nwait 200\nshot start.png\n", { "--no-shell", "--screen", session.file("pattern.png").string() });
  ASSERT_EQ(expected.exitCode, 3) << expected.errors; // the script ends while the program runs
  // The 240 × 320 screen becomes 480 × 640, which centred on 1024 × 768 puts its corner at (272,
  // 64).
  device::Image want = enlarged(headless.shot("start.png"), 2);

  std::vector<std::string> environment = sway.client_environment();
  environment.push_back("VITRELO_DEVICE=" + session.deviceFolder().string());
  testenv::ChildProcess device({ VITRELO_DEVICE_EXE, "--display", "--backend", "wayland", "--scale", "2", "--no-shell", "--screen",
                                   session.file("pattern.png").string() },
      "", environment, session.file("errors.txt").string());
  // A fixed-size toplevel floats, centred on the output.
  int left = (1024 - want.width) / 2, top = (768 - want.height) / 2;
  // Starting with a non-empty text lets the loop begin, and makes the test fail if no grab ever
  // succeeds.
  std::string difference = "no grab";
  // The window appears some time after the process starts, so early mismatches are expected. Only
  // the last difference counts, after at most 60 tries with 50 ms before each.
  for (int attempt = 0; attempt < 60 && !difference.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!sway.grab(session.file("output.png").string()))
      continue;
    device::ImageReadResult read = device::read_image_file(session.file("output.png"));
    difference = read ? testenv::compareScreens(crop(read.image, left, top, want.width, want.height), want) : read.error;
  }
  EXPECT_EQ(difference, "") << testenv::readText(session.file("errors.txt"));
  // From here the device loses its connection while it is still running. Both its exit code and
  // the message in its error file are checked.
  sway.kill_now();
  EXPECT_EQ(device.wait(5000), 6);
  EXPECT_NE(testenv::readText(session.file("errors.txt")).find("the Wayland compositor went away; the device is switched off"), std::string::npos)
      << testenv::readText(session.file("errors.txt"));
}

}
