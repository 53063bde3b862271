/*
 * Turns program starts, exits and button presses into text lines stamped with device time. The
 * public event methods build a string and pass it to write_line(), which prints and flushes it. A
 * failed write sets a flag that stays set, but later lines are still attempted.
 */
#include "tools/vitrelo-device/session_log.h"

#include "platform/device/device.h"
#include "platform/device/printable.h"

#include <cerrno>
#include <cstring>

namespace device_tool {
namespace {

std::string quoted(std::u16string_view text)
{
  return '"' + device::loggable(text) + '"';
}

const char* instance_label(Instance instance)
{
  return instance == Instance::Second ? " (second instance)" : "";
}

}

void SessionLog::program_started(std::u16string_view path, std::u16string_view command_line, Instance instance)
{
  write_line("start " + device::loggable(path) + instance_label(instance) + ", command line " + quoted(command_line));
}

void SessionLog::program_exited(std::u16string_view path, int exit_code, Instance instance)
{
  write_line("exit " + device::loggable(path) + instance_label(instance) + ", exit code " + std::to_string(exit_code));
}

void SessionLog::button_pressed(int button, std::u16string_view command, ButtonOutcome outcome)
{
  std::string line = "button " + std::to_string(button) + " pressed: ";
  // Button 2 with NoCommand gives "button 2 pressed: its key holds no command line". There is no
  // default, so a new outcome without a case would end the line after the colon.
  switch (outcome) {
  case ButtonOutcome::NoCommand:
    line += "its key holds no command line";
    break;
  case ButtonOutcome::UnknownProgram:
    line += "runs " + quoted(command) + ", a program this device does not know";
    break;
  case ButtonOutcome::StartsProgram:
    line += "runs " + quoted(command);
    break;
  }
  write_line(line);
}

void SessionLog::note(std::string_view text)
{
  write_line(text);
}

// Each line is written out at once, so that a full storage shows at the
// line it first refuses.
void SessionLog::write_line(std::string_view text)
{
  // The length is passed along because a string_view need not end in a null. If the print fails
  // the flush is skipped, so errno still belongs to the print.
  if (std::fprintf(m_stream, "%llu ms: %.*s\n", static_cast<unsigned long long>(device::now_ms()), int(text.size()),
          text.data())
          < 0
      || std::fflush(m_stream) != 0)
    report_failure(errno);
}

void SessionLog::report_failure(int error)
{
  // Only the first failure is printed, so a full disk does not repeat the message for every line.
  if (m_failed)
    return;
  m_failed = true;
  std::fprintf(stderr, "vitrelo-device: cannot write %s: %s\n", m_name.c_str(), std::strerror(error));
}

}
