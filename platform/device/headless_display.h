// The headless display: the screen is memory, device time a virtual clock
// that only the input source moves, and the input a script replayed by that
// source (the device tool's runner). Everything is deterministic.
#pragma once

#include "platform/device/device.h"

#include <vector>

namespace device {

class HeadlessDisplay final : public Display {
public:
  HeadlessDisplay(int width, int height, ScreenFormat format);

  Framebuffer& framebuffer() override { return m_framebuffer; }
  // The memory is the picture: nothing to show.
  void present(std::span<const ScreenRect>) override { }
  Milliseconds now_ms() const override { return m_now; }
  // Asks the input source, which delivers to the window system itself;
  // without a source, time runs to the deadline, and with no deadline
  // nothing more can happen.
  WaitResult wait_for_input(std::optional<Milliseconds> deadline_ms, InputSink& sink) override;
  std::string exhausted_message() const override { return m_exhausted_message; }

  // Never moves backwards.
  void advance_time_to(Milliseconds ms);

private:
  std::vector<uint8_t> m_pixels;
  Framebuffer m_framebuffer;
  Milliseconds m_now { 0 };
  std::string m_exhausted_message;
};

namespace detail {
// The source set with set_input_source(), none at first.
InputSource* input_source();
}

}
