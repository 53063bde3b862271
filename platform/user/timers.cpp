/*
 * Holds timers in one unsorted list, keyed by window and identifier, and finds due ones only when
 * asked. take_due builds the message and moves the deadline on, while next_deadline only reads.
 * Nothing here notices a window's end, so its destruction must call remove_window.
 */
#include "platform/user/timers.h"

#include "platform/device/device.h"

#include <algorithm>

namespace user {

TimerTable& timers()
{
  static TimerTable instance;
  return instance;
}

UINT_PTR TimerTable::set(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
  if (!window) {
    // Without a window, the caller's identifier counts only if it names an existing timer, which
    // is replaced; otherwise the table assigns its own.
    auto existing = std::find_if(m_timers.begin(), m_timers.end(),
        [&](const Timer& timer) { return !timer.window && timer.id == id; });
    if (id == 0 || existing == m_timers.end())
      id = m_next_thread_id++;
  }
  uint32_t interval = std::max<uint32_t>(elapse, USER_TIMER_MINIMUM);
  Timer timer { window, id, interval, device::time_after(device::now_ms(), interval), procedure };
  auto same = std::find_if(m_timers.begin(), m_timers.end(),
      [&](const Timer& other) { return other.window == window && other.id == id; });
  if (same != m_timers.end())
    *same = timer;
  else
    m_timers.push_back(timer);
  // A window's timer may be stored under identifier 0; 1 is returned then, since 0 means failure.
  return id ? id : 1;
}

bool TimerTable::kill(HWND window, UINT_PTR id)
{
  return std::erase_if(m_timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; }) > 0;
}

bool TimerTable::take_due(MSG* out, const MessageFilter& filter, Removal removal)
{
  if (!filter.accepts_message(WM_TIMER))
    return false;
  device::Milliseconds now = device::now_ms();
  Timer* earliest = nullptr;
  for (Timer& timer : m_timers) {
    if (timer.due <= now && filter.accepts_window(timer.window) && (!earliest || timer.due < earliest->due))
      earliest = &timer;
  }
  if (!earliest)
    return false;
  *out = MSG { earliest->window, WM_TIMER, earliest->id, LPARAM(earliest->procedure), device::tick_count(), {} };
  // Counted from now, not from the missed deadline: with an interval of 100, a timer due at 1000
  // but taken at 1350 is next due at 1450.
  if (removal == Removal::Remove)
    earliest->due = device::time_after(now, earliest->interval);
  return true;
}

std::optional<device::Milliseconds> TimerTable::next_deadline(const MessageFilter& filter) const
{
  if (!filter.accepts_message(WM_TIMER))
    return std::nullopt;
  std::optional<uint32_t> next;
  for (const Timer& timer : m_timers) {
    if (filter.accepts_window(timer.window) && (!next || timer.due < *next))
      next = timer.due;
  }
  return next;
}

void TimerTable::remove_window(HWND window)
{
  std::erase_if(m_timers, [&](const Timer& timer) { return timer.window == window; });
}

}
