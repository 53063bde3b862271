// Timers on device time. A due timer yields one WM_TIMER when retrieved and
// is then due again one interval later; expirations in between coalesce.
#pragma once

#include "platform/device/device.h"
#include "platform/user/message_filter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace user {

class TimerTable {
public:
  // Returns the timer's identifier (a fresh one for no window), 0 on failure.
  UINT_PTR set(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
  bool kill(HWND window, UINT_PTR id);
  // The earliest due timer that the filter accepts, as a WM_TIMER message.
  bool take_due(MSG* out, const MessageFilter& filter, Removal removal);
  // The earliest deadline still to come among the timers the filter accepts.
  std::optional<device::Milliseconds> next_deadline(const MessageFilter& filter) const;
  void remove_window(HWND window);
  void clear() { m_timers.clear(); }

private:
  struct Timer {
    HWND window;
    UINT_PTR id;
    uint32_t interval;
    device::Milliseconds due;
    TIMERPROC procedure;
  };
  std::vector<Timer> m_timers;
  UINT_PTR m_next_thread_id { 1 };
};

TimerTable& timers();

}
