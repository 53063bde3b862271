// A display for tests: screen memory of its own, a clock the test sets, and
// a record of what the device asked of it; its waits deliver the events the
// test queued, one batch a wait, and then report the input exhausted.
#pragma once

#include "platform/device/display.h"

#include <deque>
#include <map>
#include <vector>

namespace testenv {

class RecordingDisplay final : public device::Display {
public:
  RecordingDisplay(int width, int height)
      : m_pixels(size_t(width) * size_t(height) * 4)
      , m_framebuffer { width, height, device::ScreenFormat::Xrgb8888, width * 4, m_pixels.data() }
  {
  }

  device::Framebuffer& framebuffer() override { return m_framebuffer; }
  void present(std::span<const device::ScreenRect> written) override { presents.emplace_back(written.begin(), written.end()); }
  device::Milliseconds now_ms() const override { return now; }
  device::WaitResult wait_for_input(std::optional<device::Milliseconds>, device::InputSink& sink) override
  {
    ++waits;
    if (batches.empty())
      return device::WaitResult::Exhausted;
    for (const device::InputEvent& event : batches.front())
      sink.deliver(event);
    batches.pop_front();
    return device::WaitResult::InputDelivered;
  }
  std::string exhausted_message() const override { return "test display: no more input"; }
  void window_changed(const device::TopLevelWindow& window) override { windows[window.id] = window; ++changes; }
  void window_destroyed(uintptr_t id) override { windows.erase(id); ++destructions; }

  device::Milliseconds now { 0 };
  int waits { 0 };
  int changes { 0 };
  int destructions { 0 };
  std::vector<std::vector<device::ScreenRect>> presents;
  std::deque<std::vector<device::InputEvent>> batches;
  std::map<uintptr_t, device::TopLevelWindow> windows;

private:
  std::vector<uint8_t> m_pixels;
  device::Framebuffer m_framebuffer;
};

}
