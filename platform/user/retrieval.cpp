/*
 * Offers stored messages from the queue and builds WM_QUIT, WM_PAINT and WM_TIMER only when asked
 * for them. retrieve tries the sources in turn and stops at the first that yields a message the
 * filter accepts. WM_PAINT ignores the removal mode: it reflects the update region, so the same
 * window can be offered again until that region is emptied.
 */
#include "platform/user/retrieval.h"

#include "platform/device/device.h"
#include "platform/user/input_state.h"
#include "platform/user/message_queue.h"
#include "platform/user/timers.h"
#include "platform/user/window_tree.h"

namespace user {
namespace {

bool take_quit(MSG* out, const MessageFilter& filter, Removal removal)
{
  MessageQueue& messages = queue();
  // The message range does not apply: a filtered loop still sees the quit.
  if (!messages.quit_pending() || !filter.accepts_window(nullptr))
    return false;
  *out = MSG { nullptr, WM_QUIT, WPARAM(messages.exit_code()), 0, device::tick_count(), stylus_point() };
  if (removal == Removal::Remove)
    messages.clear_quit();
  return true;
}

bool take_paint(MSG* out, const MessageFilter& filter)
{
  HWND window = window_needing_paint(filter);
  if (!window)
    return false;
  *out = MSG { window, WM_PAINT, 0, 0, device::tick_count(), stylus_point() };
  return true;
}

}

HWND window_needing_paint(const MessageFilter& filter)
{
  if (!filter.accepts_message(WM_PAINT))
    return nullptr;
  const WindowTree& windows = tree();
  return windows.find_in_paint_order([&](HWND handle, const Window& window) {
    return !window.update.empty() && windows.is_visible(window) && filter.accepts_window(handle);
  });
}

bool retrieve(MSG* out, const MessageFilter& filter, Removal removal, QuitAndTimers extra)
{
  MessageQueue& messages = queue();
  if (messages.take(QueueKind::Posted, out, filter, removal))
    return true;
  if (extra == QuitAndTimers::Include && take_quit(out, filter, removal))
    return true;
  if (messages.take(QueueKind::Input, out, filter, removal)) {
    // A message that is only peeked at must not change the input state, or it would count again
    // when it is removed.
    if (removal == Removal::Remove)
      input_retrieved(*out);
    return true;
  }
  if (take_paint(out, filter))
    return true;
  if (extra == QuitAndTimers::Include && timers().take_due(out, filter, removal)) {
    // take_due leaves the position zeroed, so it is filled in here.
    out->pt = stylus_point();
    return true;
  }
  return false;
}

}
