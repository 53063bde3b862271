/*
 * Keeps posted messages and input in separate lists, each scanned from its oldest entry, with the
 * quit request as a flag outside both.
 */
#include "platform/user/message_queue.h"

#include <algorithm>

namespace user {

MessageQueue& queue()
{
  static MessageQueue instance;
  return instance;
}

bool MessageQueue::take(QueueKind kind, MSG* out, const MessageFilter& filter, Removal removal)
{
  std::deque<MSG>& messages = list(kind);
  auto found = std::find_if(messages.begin(), messages.end(), [&](const MSG& msg) { return filter.accepts(msg); });
  if (found == messages.end())
    return false;
  *out = *found;
  if (removal == Removal::Remove)
    messages.erase(found);
  return true;
}

void MessageQueue::post_quit(int exit_code)
{
  // A flag, not a queued message: repeated calls merge into one quit with the latest exit code.
  m_quit_pending = true;
  m_exit_code = exit_code;
}

void MessageQueue::purge_window(HWND window)
{
  for (std::deque<MSG>* messages : { &m_posted, &m_input })
    std::erase_if(*messages, [&](const MSG& msg) { return msg.hwnd == window; });
}

void MessageQueue::purge_thread_messages()
{
  // Only the posted list is searched; input without a window stays queued.
  std::erase_if(m_posted, [](const MSG& msg) { return msg.hwnd == nullptr; });
  m_quit_pending = false;
}

void MessageQueue::clear()
{
  m_posted.clear();
  m_input.clear();
  m_quit_pending = false;
  m_exit_code = 0;
}

}
