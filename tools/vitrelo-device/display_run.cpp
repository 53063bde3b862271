/*
 * Runs the program in a live display and stands in for the shell around it. A start is pending
 * while the optional arguments hold a value: at first, after a tap on the Start menu's entry, or
 * after a button whose command runs this program. The loop runs the program to its end, then
 * handles input until the next start or the end of input. Starts and exits go to the session log,
 * as do buttons pressed between runs.
 */
#include "tools/vitrelo-device/display_run.h"

#include "platform/device/live/live_display.h"
#include "platform/root/root.h"
#include "platform/shell/button_keys.h"
#include "platform/shell/start_menu.h"
#include "platform/user/input.h"
#include "tools/vitrelo-device/program_runs.h"

#include <cstdio>

namespace device_tool {

int run_on_display(const Options& options, HINSTANCE program, SessionLog& log)
{
  device::live::LiveOptions window;
  if (options.backend)
    window.backend = *device::live::backend_named(*options.backend);
  window.width = options.device.width;
  window.height = options.device.height;
  window.format = options.device.format;
  window.scale = options.scale.value_or(1);
  device::live::LiveDisplay shown = device::live::open_live_display(window);
  if (!shown.display) {
    std::fprintf(stderr, "%s\n", shown.message.c_str());
    return shown.exit_code;
  }
  // The last button pressed, 0 for none; the handler only notes it, and the loop below acts on it.
  int pressed = 0;
  shown.set_button_handler([&pressed](int button) { pressed = button; });
  // The display is handed over here, so its button handler is set before.
  platform::configure(options.device, std::move(shown.display));
  shell::create_default_button_keys();

  std::u16string path = program_path(program);
  std::optional<std::u16string> arguments = u""; // the program starts at once
  // The Start menu's entry, tapped while the program is not running.
  shell::set_program_starter([&arguments] { arguments = u""; });
  while (!device::input_ended()) {
    if (arguments) {
      log.program_started(path, *arguments, Instance::First);
      int exit_code = run_program(program, *arguments);
      log.program_exited(path, exit_code, Instance::First);
      log.flush();
      arguments.reset();
      pressed = 0; // pressed or chosen while it ran: it was running already
      continue;
    }
    // This may call the starter set above, which makes a start pending; the check after it then
    // skips the wait for more input.
    user::dispatch_pending();
    if (arguments)
      continue; // chosen from the Start menu
    if (device::wait_for_input(std::nullopt) == device::WaitResult::Exhausted)
      break;
    if (pressed) {
      std::optional<std::u16string> command = shell::button_command(pressed);
      if (command)
        arguments = shell::arguments_if_runs(*command, path);
      // No start was pending on reaching this point, so arguments with a value mean that this very
      // button starts the program.
      log.button_pressed(pressed, command.value_or(u""),
          !command ? ButtonOutcome::NoCommand : arguments ? ButtonOutcome::StartsProgram : ButtonOutcome::UnknownProgram);
      pressed = 0;
    }
  }
  // The starter refers to a local variable, so it must be gone before this function returns.
  shell::set_program_starter(nullptr);
  if (shown.lost()) {
    std::fprintf(stderr, "%s\n", shown.lost_message().c_str());
    return shown.lost_exit_code;
  }
  // Killed from outside (xkill): closed by force, as when its window is closed.
  if (shown.killed())
    std::fprintf(stderr, "%s\n", shown.lost_message().c_str());
  return 0;
}

}
