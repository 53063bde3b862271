// The one message queue: messages posted to windows (or to none), queued
// input, and the quit request.
#pragma once

#include "platform/user/message_filter.h"

#include <deque>

namespace user {

enum class QueueKind { Posted, Input };

class MessageQueue {
public:
  void push(QueueKind kind, const MSG& msg) { list(kind).push_back(msg); }
  // The first message of that list that the filter accepts.
  bool take(QueueKind kind, MSG* out, const MessageFilter& filter, Removal removal);
  void post_quit(int exit_code);
  bool quit_pending() const { return m_quit_pending; }
  int exit_code() const { return m_exit_code; }
  void clear_quit() { m_quit_pending = false; }
  // Drops every queued message for the window (it is being destroyed).
  void purge_window(HWND window);
  // Drops the messages posted to no window and the quit request.
  void purge_thread_messages();
  void clear();

private:
  std::deque<MSG>& list(QueueKind kind) { return kind == QueueKind::Posted ? m_posted : m_input; }

  std::deque<MSG> m_posted;
  std::deque<MSG> m_input;
  bool m_quit_pending { false };
  int m_exit_code { 0 };
};

MessageQueue& queue();

}
