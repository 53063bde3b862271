#include "tools/vitrelo-device/runner.h"

#include "platform/device/image_file.h"
#include "platform/device/printable.h"
#include "platform/shell/button_keys.h"
#include "platform/shell/shell_windows.h"
#include "platform/shell/start_menu.h"
#include "platform/user/input.h"
#include "platform/user/input_state.h"
#include "tools/vitrelo-device/program_runs.h"
#include "platform/kernel/utf.h"

#include <cstdio>
#include <cstdlib>

namespace device_tool {
namespace {

constexpr int EXIT_BAD_SCRIPT = 2;
constexpr int EXIT_INPUT_ENDED = 3;
// Reasons name the files of the script; they are shown escaped and, past
// this many characters, cut.
constexpr size_t MAX_REASON_LENGTH = 400;

user::StylusAction stylus_action(EventKind kind)
{
  switch (kind) {
  case EventKind::StylusDown:
    return user::StylusAction::Down;
  case EventKind::StylusMove:
    return user::StylusAction::Move;
  default:
    return user::StylusAction::Up;
  }
}

void press_key(const Event& event)
{
  bool control = event.modifier == KeyModifier::Control;
  if (control)
    user::inject_key(VK_CONTROL, true);
  user::inject_key(event.virtual_key, true);
  user::inject_key(event.virtual_key, false);
  if (control)
    user::inject_key(VK_CONTROL, false);
}

}

Runner::Runner(EventSource& events, std::string script_name, HINSTANCE program, SessionLog& log)
    : m_events(events)
    , m_script_name(std::move(script_name))
    , m_program(program)
    , m_program_path(program_path(program))
    , m_log(log)
{
  shell::set_program_starter([this] { m_start_chosen = true; });
}

Runner::~Runner() { shell::set_program_starter(nullptr); }

int Runner::run()
{
  if (!m_events.starts_program())
    launch(nullptr, u"");
  while (std::optional<Event> event = next_event())
    run_event(*event);
  pass_pending_time(std::nullopt);
  if (m_phase == Phase::BeforeProgram)
    m_log.note("the script ended; the program did not run");
  return m_exit_code;
}

std::optional<bool> Runner::run_until_input(std::optional<device::Milliseconds> deadline_ms)
{
  for (;;) {
    if (!pass_pending_time(deadline_ms))
      return false;
    if (deadline_ms && device::now_ms() >= *deadline_ms)
      return false;
    std::optional<Event> event = next_event();
    if (!event)
      return std::nullopt;
    if (run_event(*event) == Outcome::InputDelivered)
      return true;
  }
}

std::string Runner::exhausted_message() const
{
  std::string where = m_last_line == 0 ? "" : " after line " + std::to_string(m_last_line);
  return "vitrelo-device: " + m_script_name + " ended" + where
      + " while the program was still running; end the run in the script (for example with 'up' or "
        "'deactivate')";
}

// A line that turns out malformed or unreadable only now (the script
// changed since it was checked) ends the run.
std::optional<Event> Runner::next_event()
{
  std::optional<Event> event = m_events.next();
  if (event)
    m_last_line = event->line;
  else if (const std::optional<ScriptError>& error = m_events.error()) {
    Event at;
    at.line = error->line;
    fail(at, error->unreadable ? "cannot read the script: " + error->reason : error->reason + ": " + error->text);
  }
  return event;
}

Runner::Outcome Runner::run_event(const Event& event)
{
  switch (event.kind) {
  case EventKind::Launch:
    launch(&event, u"");
    return Outcome::Continue;
  case EventKind::Button:
    press_button(event);
    return Outcome::Continue;
  case EventKind::Hold:
  case EventKind::Wait:
    m_pending_ms = event.milliseconds;
    if (m_phase != Phase::ProgramRunning)
      pass_pending_time(std::nullopt);
    return Outcome::Continue;
  case EventKind::Shot:
    take_shot(event);
    return Outcome::Continue;
  default:
    return deliver_input(event);
  }
}

// Without a running program the shell's windows get what there is, at once.
Runner::Outcome Runner::deliver_input(const Event& event)
{
  switch (event.kind) {
  case EventKind::StylusDown:
  case EventKind::StylusMove:
    user::inject_stylus(stylus_action(event.kind), event.x, event.y);
    break;
  case EventKind::StylusUp: {
    // The stylus lifts where it last touched or moved.
    POINT point = user::stylus_point();
    user::inject_stylus(user::StylusAction::Up, point.x, point.y);
    break;
  }
  case EventKind::Key:
    press_key(event);
    break;
  case EventKind::Type:
    for (char16_t unit : event.text)
      user::inject_char(unit);
    break;
  case EventKind::Command:
    if (HWND window = user::main_window_of(PROGRAM_PROCESS))
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(event.command_id, 0), 0);
    break;
  case EventKind::Deactivate:
    user::activate_window(shell::home_screen_window());
    break;
  case EventKind::Help:
    // The shell's Help asks the program in front for its help.
    if (HWND window = user::main_window_of(PROGRAM_PROCESS))
      PostMessageW(window, WM_HELP, 0, 0);
    break;
  default:
    break;
  }
  if (m_phase == Phase::ProgramRunning)
    return Outcome::InputDelivered;
  user::dispatch_pending();
  start_if_chosen(event);
  return Outcome::Continue;
}

// The Start menu starts the program before the script's launch, or again
// after it ended.
void Runner::start_if_chosen(const Event& event)
{
  if (!m_start_chosen)
    return;
  if (m_phase == Phase::BeforeProgram)
    m_launch_line = event.line;
  run_first_instance(u"");
}

void Runner::press_button(const Event& event)
{
  std::optional<std::u16string> command = shell::button_command(event.button);
  std::optional<std::u16string> arguments;
  if (command)
    arguments = shell::arguments_if_runs(*command, m_program_path);
  ButtonOutcome outcome = ButtonOutcome::StartsProgram;
  if (!command)
    outcome = ButtonOutcome::NoCommand;
  else if (!arguments)
    outcome = ButtonOutcome::UnknownProgram;
  m_log.button_pressed(event.button, command ? *command : u"", outcome);
  if (outcome != ButtonOutcome::StartsProgram)
    return;
  if (m_phase == Phase::BeforeProgram) {
    launch(&event, *arguments);
    return;
  }
  // After the program ended the button starts it again, as the Start
  // menu's entry does; the following lines go to that run.
  if (m_phase == Phase::AfterProgram) {
    run_first_instance(*arguments);
    return;
  }
  m_log.program_started(m_program_path, *arguments, Instance::Second);
  int exit_code = run_second_instance(m_program, *arguments);
  m_log.program_exited(m_program_path, exit_code, Instance::Second);
}

// `event` is none when the script has no launch of its own.
void Runner::launch(const Event* event, std::u16string command_line)
{
  if (m_phase != Phase::BeforeProgram) {
    fail(*event, "the program was already started (line " + std::to_string(m_launch_line)
            + "); it is launched once a session");
  }
  m_launch_line = event ? event->line : 0;
  run_first_instance(std::move(command_line));
}

void Runner::run_first_instance(std::u16string command_line)
{
  m_phase = Phase::ProgramRunning;
  m_log.program_started(m_program_path, command_line, Instance::First);
  device::set_input_source(this);
  m_exit_code = run_program(m_program, std::move(command_line));
  std::optional<std::string> ended = device::input_ended();
  device::set_input_source(nullptr);
  m_phase = Phase::AfterProgram;
  m_start_chosen = false; // chosen while it ran: it was running already
  if (ended) {
    // The script ran out under the running program, which the device then
    // ended: the session failed.
    m_log.flush();
    std::fprintf(stderr, "%s\n", ended->c_str());
    m_exit_code = EXIT_INPUT_ENDED;
    return;
  }
  m_log.program_exited(m_program_path, m_exit_code, Instance::First);
  user::dispatch_pending();
  pass_pending_time(std::nullopt);
}

void Runner::take_shot(const Event& event)
{
  shell::repaint_windows();
  std::string error = device::write_image_file(device::screen(), event.file);
  if (!error.empty())
    fail(event, "cannot write the screenshot: " + error);
}

// Passes what is left of a hold or wait, up to the deadline; false when the
// deadline came first (the rest is kept for later).
bool Runner::pass_pending_time(std::optional<device::Milliseconds> deadline_ms)
{
  if (m_pending_ms == 0)
    return true;
  device::Milliseconds now = device::now_ms();
  device::Milliseconds target = device::time_after(now, m_pending_ms);
  bool reached_deadline = deadline_ms && *deadline_ms < target;
  device::Milliseconds until = reached_deadline ? std::max(now, *deadline_ms) : target;
  device::advance_time_to(until);
  m_pending_ms = uint32_t(target - until);
  shell::refresh_clock();
  if (m_phase != Phase::ProgramRunning)
    user::dispatch_pending();
  return !reached_deadline;
}

void Runner::fail(const Event& event, const std::string& reason)
{
  m_log.flush();
  std::fprintf(stderr, "vitrelo-device: %s, line %d: %s\n", m_script_name.c_str(), event.line,
      device::printable_excerpt(reason, MAX_REASON_LENGTH).c_str());
  std::exit(EXIT_BAD_SCRIPT);
}

}
