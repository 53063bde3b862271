/*
 * Forwards each event to one process-wide log pointer; while it is null, as at the start, both
 * logging calls return without doing anything.
 */
#include "platform/device/event_log.h"

namespace device {
namespace {

EventLog*& connected_log()
{
  static EventLog* log = nullptr;
  return log;
}

}

void set_event_log(EventLog* log) { connected_log() = log; }

void log_program_started(std::u16string_view path, std::u16string_view command_line)
{
  if (EventLog* log = connected_log())
    log->program_started(path, command_line);
}

void log_note(std::string_view text)
{
  if (EventLog* log = connected_log())
    log->note(text);
}

}
