// The device over a display: it takes the display's screen and clock, keeps
// what was written until the next present, presents once before each wait,
// and once the input is exhausted keeps the run ended.
#include "platform/device/device.h"
#include "tests/support/recording_display.h"

#include <gtest/gtest.h>

namespace {

using device::ScreenRect;
using testenv::RecordingDisplay;

class DeviceDisplay : public testing::Test {
protected:
  void SetUp() override
  {
    auto owned = std::make_unique<RecordingDisplay>(64, 48);
    display = owned.get();
    device::DeviceConfig config;
    config.folder = std::string(VITRELO_TEST_TMP) + "/display-device";
    device::configure(config, std::move(owned));
  }
  void TearDown() override
  {
    device::DeviceConfig config;
    config.folder = std::string(VITRELO_TEST_TMP) + "/display-device";
    device::configure(config);
  }

  RecordingDisplay* display { nullptr };
};

TEST_F(DeviceDisplay, TakesTheDisplaysScreenAndClock)
{
  EXPECT_EQ(device::config().width, 64);
  EXPECT_EQ(device::config().height, 48);
  EXPECT_EQ(device::config().format, device::ScreenFormat::Xrgb8888);
  EXPECT_EQ(device::screen().pixels, display->framebuffer().pixels);
  display->now = 1234;
  EXPECT_EQ(device::now_ms(), 1234u);
  device::advance_time_to(5000); // only the headless clock moves by hand
  EXPECT_EQ(device::now_ms(), 1234u);
}

TEST_F(DeviceDisplay, PresentsWhatWasWrittenOnceBeforeEachWait)
{
  device::screen_written({ 0, 0, 10, 10 });
  device::screen_written({ 2, 2, 5, 5 }); // inside the last one
  device::screen_written({ 20, 0, 30, 8 });
  device::screen_written({ 3, 3, 3, 9 }); // empty
  EXPECT_TRUE(display->presents.empty()) << "drawing alone presents nothing";

  display->batches.push_back({});
  EXPECT_EQ(device::wait_for_input(std::nullopt), device::WaitResult::InputDelivered);
  ASSERT_EQ(display->presents.size(), 1u);
  EXPECT_EQ(display->presents[0], (std::vector<ScreenRect> { { 0, 0, 10, 10 }, { 20, 0, 30, 8 } }));

  display->batches.push_back({});
  device::wait_for_input(std::nullopt);
  EXPECT_EQ(display->presents.size(), 1u) << "nothing written, nothing presented";

  // More rectangles than the device keeps become one around them all.
  for (int i = 0; i < 40; ++i)
    device::screen_written({ i, i, i + 2, i + 1 });
  device::present();
  ASSERT_EQ(display->presents.size(), 2u);
  ScreenRect around = display->presents[1].front();
  for (const ScreenRect& r : display->presents[1]) {
    around = { std::min(around.left, r.left), std::min(around.top, r.top), std::max(around.right, r.right),
      std::max(around.bottom, r.bottom) };
  }
  EXPECT_LE(display->presents[1].size(), 16u);
  EXPECT_EQ(around, (ScreenRect { 0, 0, 41, 40 }));
}

TEST_F(DeviceDisplay, AnExhaustedInputEndsTheRunUntilANewSource)
{
  EXPECT_EQ(device::input_ended(), std::nullopt);
  EXPECT_EQ(device::wait_for_input(100), device::WaitResult::Exhausted);
  EXPECT_EQ(device::input_ended(), "test display: no more input");
  display->batches.push_back({});
  EXPECT_EQ(device::wait_for_input(100), device::WaitResult::Exhausted) << "the run stays ended";
  EXPECT_EQ(display->waits, 1);

  struct NoSource final : device::InputSource {
    std::optional<bool> run_until_input(std::optional<device::Milliseconds>) override { return false; }
  } source;
  device::set_input_source(&source);
  EXPECT_EQ(device::input_ended(), std::nullopt);
  EXPECT_EQ(device::wait_for_input(100), device::WaitResult::InputDelivered);
  device::set_input_source(nullptr);
}

// The headless display: time comes from the input source; without one,
// time runs to the deadline, and with no deadline the run ends.
TEST(HeadlessDisplay, WaitsOnTheInputSourceOrRunsTimeToTheDeadline)
{
  device::DeviceConfig config;
  config.folder = std::string(VITRELO_TEST_TMP) + "/display-device";
  device::configure(config);
  EXPECT_EQ(device::wait_for_input(250), device::WaitResult::TimedOut);
  EXPECT_EQ(device::now_ms(), 250u);
  EXPECT_EQ(device::wait_for_input(std::nullopt), device::WaitResult::Exhausted);
  EXPECT_NE(device::input_ended()->find("no input source"), std::string::npos);
  device::configure(config);
  EXPECT_EQ(device::input_ended(), std::nullopt) << "a new device runs anew";
  EXPECT_EQ(device::now_ms(), 0u);
}

}
