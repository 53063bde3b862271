/*
 * Keeps the screen in a zeroed byte vector that the framebuffer points into, and a clock that
 * moves only forwards. Waiting is handed to the input source when there is one; otherwise it jumps
 * the clock to the deadline or reports exhaustion.
 */
#include "platform/device/headless_display.h"

namespace device {

HeadlessDisplay::HeadlessDisplay(int width, int height, ScreenFormat format)
{
  int bytes_per_pixel = format == ScreenFormat::Rgb565 ? 2 : 4;
  // Rows are padded to four bytes: three 565 pixels take 6 bytes and get a stride of 8.
  int stride = (width * bytes_per_pixel + 3) & ~3;
  m_pixels.assign(size_t(stride) * size_t(height), 0);
  m_framebuffer = Framebuffer { width, height, format, stride, m_pixels.data() };
}

void HeadlessDisplay::advance_time_to(Milliseconds ms)
{
  if (ms > m_now)
    m_now = ms;
}

WaitResult HeadlessDisplay::wait_for_input(std::optional<Milliseconds> deadline_ms, InputSink&)
{
  if (InputSource* source = detail::input_source()) {
    // No value means the source has run out; true is input delivered, false the deadline reached.
    if (std::optional<bool> delivered = source->run_until_input(deadline_ms))
      return *delivered ? WaitResult::InputDelivered : WaitResult::TimedOut;
    m_exhausted_message = source->exhausted_message();
    return WaitResult::Exhausted;
  }
  if (deadline_ms) {
    advance_time_to(*deadline_ms);
    return WaitResult::TimedOut;
  }
  m_exhausted_message = "device: the headless device has no input source; nothing more can happen (run the "
                        "program through vitrelo-device with a script)";
  return WaitResult::Exhausted;
}

}
