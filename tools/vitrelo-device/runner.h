// Replays a script on the device. Lines before the program starts, and
// after it ends, act on the device's home screen; while the program runs,
// the runner is the device's input source, called from the program's waits.
#pragma once

#include "platform/device/device.h"
#include "platform/win32.h"
#include "tools/vitrelo-device/script.h"
#include "tools/vitrelo-device/session_log.h"

#include <string>

namespace device_tool {

class Runner final : public device::InputSource {
public:
  // `script_name` names the script in messages. The runner takes the events
  // one at a time, as they are due.
  // While it lives, the Start menu's entry for the program starts it (again
  // after it ended).
  Runner(EventSource& events, std::string script_name, HINSTANCE program, SessionLog& log);
  ~Runner() override;
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Runs the whole session and returns the tool's exit code: the program's,
  // 0 when it never ran.
  int run();

  std::optional<bool> run_until_input(std::optional<device::Milliseconds> deadline_ms) override;
  std::string exhausted_message() const override;

private:
  enum class Phase { BeforeProgram, ProgramRunning, AfterProgram };
  enum class Outcome { Continue, InputDelivered };

  std::optional<Event> next_event();
  Outcome run_event(const Event& event);
  Outcome deliver_input(const Event& event);
  void press_button(const Event& event);
  void launch(const Event* event, std::u16string command_line);
  void start_if_chosen(const Event& event);
  void run_first_instance(std::u16string command_line);
  void take_shot(const Event& event);
  bool pass_pending_time(std::optional<device::Milliseconds> deadline_ms);
  [[noreturn]] void fail(const Event& event, const std::string& reason);

  EventSource& m_events;
  int m_last_line { 0 }; // of the last event taken
  std::string m_script_name;
  HINSTANCE m_program;
  std::u16string m_program_path;
  SessionLog& m_log;
  Phase m_phase { Phase::BeforeProgram };
  int m_launch_line { 0 };     // 0: before the first line
  uint32_t m_pending_ms { 0 }; // what is left of a hold or wait
  int m_exit_code { 0 };
  bool m_start_chosen { false }; // the Start menu's entry was tapped
};

}
