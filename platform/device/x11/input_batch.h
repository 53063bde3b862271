// The input read from the server in one go, before it goes to the window
// system: consecutive stylus motions collapse into the latest position (as
// the platform coalesces WM_MOUSEMOVE), so the lens never lags behind a fast
// hand; every press, release, key and button is kept, in order.
#pragma once

#include "platform/device/display.h"

#include <cstdint>
#include <vector>

namespace device::x11 {

class InputBatch {
public:
  void add(const InputEvent& event);
  bool empty() const { return m_events.empty(); }
  // Hands every event to the sink and empties the batch.
  void deliver_to(InputSink& sink);
  const std::vector<InputEvent>& events() const { return m_events; }
  uint64_t coalesced() const { return m_coalesced; }

private:
  std::vector<InputEvent> m_events;
  uint64_t m_coalesced { 0 };
};

}
