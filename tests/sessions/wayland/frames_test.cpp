// The Wayland display's frames on a real compositor: presents between two
// frame callbacks go out as one frame, damaged with exactly the rectangles
// written, in a few buffers used in turn, and the output shows them.
#include "platform/device/wayland/wayland_display.h"
#include "tests/sessions/wayland/headless_sway.h"
#include "tests/sessions/wayland/test_client.h"
#include "tests/support/lens_reference.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// wait_for_input() needs a sink to deliver to; this test looks only at frames, so input is
// dropped.
struct Ignore : device::InputSink {
  void deliver(const device::InputEvent&) override {}
};

// The right and bottom edges are exclusive, which the byte count in the test relies on. The stride
// is counted in bytes and a pixel takes four.
void fill(device::Framebuffer& fb, device::ScreenRect r, uint32_t colour)
{
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      std::memcpy(fb.pixels + size_t(y) * size_t(fb.stride) + size_t(x) * 4, &colour, 4);
}

TEST(WaylandFrames, PresentsBetweenCallbacksGoOutAsOneFrameOfExactlyTheirDamage)
{
  if (!testenv::HeadlessSway::installed())
    GTEST_SKIP() << "sway and grim are not installed (scripts/setup.sh installs them)";
  testenv::Session session("wayland-frames");
  testenv::HeadlessSway sway(320, 240);
  ASSERT_TRUE(sway.running());
  device::wayland::WaylandOptions options;
  options.mode = device::wayland::Mode::Desktop;
  // An absolute socket path is used, so this process's own environment need not point at the test
  // compositor.
  options.display_name = sway.socket_path();
  device::wayland::OpenError error;
  auto display = device::wayland::WaylandDisplay::open(options, error);
  ASSERT_TRUE(display) << error.message;
  device::Framebuffer& fb = display->framebuffer();
  ASSERT_EQ(fb.width, 320);
  display->window_changed({ 7, u"VITRELO", u"Vitrelo", { 0, 0, 320, 240 }, true });
  Ignore sink;
  // Events are handled inside wait_for_input(), so the test has to keep calling it until the
  // surface is shown, here up to 200 times with a deadline 10 ms ahead.
  for (int i = 0; i < 200 && !display->surface_shown(); ++i)
    display->wait_for_input(display->now_ms() + 10, sink);
  ASSERT_TRUE(display->surface_shown());

  for (int round = 0; round < 6; ++round) {
    device::wayland::PresentStats before = display->stats();
    // The three pieces never overlap, so their areas can simply be added. They change shape with
    // the round, yet the sum stays at 2400 pixels, or 9600 bytes: 1200 + 600 + 600 in round 0,
    // 1050 + 450 + 900 in round 5.
    const device::ScreenRect pieces[] = { { 10 + round, 10, 50, 40 }, { 100, 100 + round, 130, 120 }, { 200, 20, 260, 30 + round } };
    uint64_t written = 0;
    for (const device::ScreenRect& piece : pieces) {
      // The shift is 0, 8 or 16, giving 0xff0000, 0xff00 and 0xff in turn, so neighbouring rounds
      // differ in colour and a stale piece would be visible in the final comparison.
      fill(fb, piece, 0x00ff0000u >> (round % 3 * 8));
      display->present({ &piece, 1 });
      written += uint64_t(piece.right - piece.left) * uint64_t(piece.bottom - piece.top) * 4;
    }
    // Until the next callback at most one frame has gone out.
    EXPECT_LE(display->stats().frames - before.frames, 1u) << "round " << round;
    // The loop stops once enough bytes have gone out; the equality check after it catches a frame
    // that carried more than the damage.
    for (int i = 0; i < 100 && display->stats().bytes_attached - before.bytes_attached < written; ++i)
      display->wait_for_input(display->now_ms() + 10, sink);
    EXPECT_EQ(display->stats().bytes_attached - before.bytes_attached, written) << "round " << round;
    // Two frames are allowed: one may leave at the first present, and the later pieces then share
    // the next.
    EXPECT_LE(display->stats().frames - before.frames, 2u) << "round " << round;
  }
  EXPECT_GE(display->buffer_count(), 2u);
  EXPECT_LE(display->buffer_count(), 3u);

  // The output shows the screen as it now is.
  for (int i = 0; i < 20; ++i)
    display->wait_for_input(display->now_ms() + 10, sink);
  ASSERT_TRUE(sway.grab(session.file("output.png").string()));
  device::ImageReadResult read = device::read_image_file(session.file("output.png"));
  ASSERT_TRUE(read) << read.error;
  // The framebuffer holds the pieces of all six rounds, so damage lost in any buffer along the way
  // would show here.
  EXPECT_EQ(testenv::compareScreens(read.image, device::image_from_framebuffer(fb)), "");
}

}
