// The device log: one line for every program start, every hardware-button
// press and every program's end, each stamped with device time.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace device_tool {

enum class Instance { First, Second };

// What came of a hardware-button press.
enum class ButtonOutcome { NoCommand, UnknownProgram, StartsProgram };

class SessionLog {
public:
  // `name` names the log in the message about a failed write.
  SessionLog(std::FILE* stream, std::string name = "the log") : m_stream(stream), m_name(std::move(name)) { }

  void program_started(std::u16string_view path, std::u16string_view command_line, Instance instance);
  void program_exited(std::u16string_view path, int exit_code, Instance instance);
  // `command` is the key's command line (empty with NoCommand).
  void button_pressed(int button, std::u16string_view command, ButtonOutcome outcome);
  void note(std::string_view text);

  void flush() { std::fflush(m_stream); }
  // The first failed write is reported on standard error.
  void report_failure(int error);
  bool failed() const { return m_failed; }

private:
  void write_line(std::string_view text);

  std::FILE* m_stream;
  std::string m_name;
  bool m_failed { false };
};

}
