#include "platform/device/x11/input_batch.h"

namespace device::x11 {

void InputBatch::add(const InputEvent& event)
{
  if (event.kind == InputKind::StylusMove && !m_events.empty() && m_events.back().kind == InputKind::StylusMove) {
    m_events.back() = event;
    ++m_coalesced;
    return;
  }
  m_events.push_back(event);
}

void InputBatch::deliver_to(InputSink& sink)
{
  // The sink may take a while (the program draws); the batch is moved out
  // first so that nothing delivered is delivered twice.
  std::vector<InputEvent> events;
  events.swap(m_events);
  for (const InputEvent& event : events)
    sink.deliver(event);
}

}
