// The device's record of what happens on it that its user would see: the
// programs it starts and what they show. The tool that runs the device
// connects its log here; without one, nothing is recorded.
#pragma once

#include <string_view>

namespace device {

class EventLog {
public:
  virtual ~EventLog() = default;
  virtual void program_started(std::u16string_view path, std::u16string_view command_line) = 0;
  virtual void note(std::string_view text) = 0;
};

// The log stays connected until another (or none) is set; it must outlive
// that.
void set_event_log(EventLog* log);

// Record through the connected log, if any.
void log_program_started(std::u16string_view path, std::u16string_view command_line);
void log_note(std::string_view text);

}
