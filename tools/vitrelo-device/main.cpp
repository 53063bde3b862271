// vitrelo-device: runs the program on a headless device and replays a
// session script. Everything is checked before the device comes up: the
// options, the whole script and the screen image. The script is then read
// again, a line at a time, as it runs.
#include "platform/device/event_log.h"
#include "platform/device/printable.h"
#include "platform/gdi/text.h"
#include "platform/kernel/module.h"
#include "platform/root/root.h"
#include "platform/shell/button_keys.h"
#include "platform/shell/screen_image.h"
#include "res/embedded.h"
#include "tools/vitrelo-device/display_run.h"
#include "tools/vitrelo-device/options.h"
#include "tools/vitrelo-device/runner.h"
#include "tools/vitrelo-device/script_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr int EXIT_USAGE = 2;
// How much of a bad line, and of the reason, a message shows.
constexpr size_t MESSAGE_LINE_LENGTH = 80;
constexpr size_t MESSAGE_REASON_LENGTH = 160;

// The device's record of program starts goes into the session's log.
class DeviceEventLog final : public device::EventLog {
public:
  explicit DeviceEventLog(device_tool::SessionLog& log) : m_log(log) { }
  void program_started(std::u16string_view path, std::u16string_view command_line) override
  {
    m_log.program_started(path, command_line, device_tool::Instance::First);
  }
  void note(std::string_view text) override { m_log.note(text); }

private:
  device_tool::SessionLog& m_log;
};

int usage_error(const std::string& message)
{
  std::fprintf(stderr, "vitrelo-device: %s\nTry 'vitrelo-device --help'.\n", message.c_str());
  return EXIT_USAGE;
}

int script_error(const device_tool::ScriptFile& script)
{
  const device_tool::ScriptError& error = *script.error();
  if (error.unreadable)
    return usage_error("cannot read " + script.name() + ": " + error.reason);
  std::fprintf(stderr, "vitrelo-device: %s, line %d: %s: %s\n", script.name().c_str(), error.line,
      device::printable_excerpt(error.reason, MESSAGE_REASON_LENGTH).c_str(),
      device::printable_excerpt(error.text, MESSAGE_LINE_LENGTH).c_str());
  return EXIT_USAGE;
}

// A folder that does not exist yet is made just before the device comes up.
std::optional<std::string> check_device_folder(const std::optional<std::filesystem::path>& folder)
{
  std::error_code error;
  if (!folder || !std::filesystem::exists(*folder, error) || std::filesystem::is_directory(*folder, error))
    return std::nullopt;
  return "--device takes a folder, and " + folder->string() + " is not one";
}

std::optional<std::string> make_device_folder(const std::optional<std::filesystem::path>& folder)
{
  std::error_code error;
  if (!folder || std::filesystem::create_directories(*folder, error) || !error)
    return std::nullopt;
  return "cannot make the device folder " + folder->string() + ": " + error.message();
}

std::FILE* open_log(const std::optional<std::string>& path)
{
  return path ? std::fopen(path->c_str(), "w") : stderr;
}

// What both ways of running check before the device comes up: the screen
// image, the device folder (made when missing), the log and the font files.
// Gives the exit code of the first check that fails, else 0 and the log.
int prepare_device(const device_tool::Options& options, std::FILE*& log)
{
  if (options.device.screen_image) {
    device::ImageReadResult image
        = shell::read_screen_image(*options.device.screen_image, options.device.width, options.device.height);
    if (!image)
      return usage_error(image.error);
  }
  if (std::optional<std::string> error = make_device_folder(options.device.folder))
    return usage_error(*error);
  log = open_log(options.log);
  if (!log)
    return usage_error("cannot write the log " + *options.log);
  // Text needs the device's font files; without them nothing could be read.
  if (std::string fonts = gdi::text::font_problem(); !fonts.empty()) {
    std::fprintf(stderr, "vitrelo-device: %s\n", fonts.c_str());
    if (log != stderr)
      std::fclose(log);
    return EXIT_FAILURE;
  }
  return 0;
}

// Runs the session with the device's events in its log, then closes the
// log: tests rely on it, so one that could not be written fails the run.
template<typename Session>
int run_logged(const device_tool::Options& options, std::FILE* log, Session session)
{
  HINSTANCE program = kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size());
  device_tool::SessionLog session_log(log, options.log ? "the log " + *options.log : "the log");
  DeviceEventLog device_log(session_log);
  device::set_event_log(&device_log);
  int exit_code = session(program, session_log);
  device::set_event_log(nullptr);
  if (log != stderr && std::fclose(log) != 0)
    session_log.report_failure(errno);
  return session_log.failed() ? EXIT_USAGE : exit_code;
}

// On the X display: no script; the same checks of the device folder, the
// screen image, the log and the fonts.
int run_with_display(const device_tool::Options& options)
{
  if (std::optional<std::string> error = check_device_folder(options.device.folder))
    return usage_error(*error);
  std::FILE* log = nullptr;
  if (int failed = prepare_device(options, log))
    return failed;
  return run_logged(options, log, [&](HINSTANCE program, device_tool::SessionLog& session_log) {
    return device_tool::run_on_display(options, program, session_log);
  });
}

}

int main(int argc, char** argv)
{
  device_tool::ParsedOptions parsed = device_tool::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.error)
    return usage_error(*parsed.error);
  const device_tool::Options& options = parsed.options;
  if (options.help) {
    std::fputs(device_tool::usage().c_str(), stdout);
    return 0;
  }

  if (options.display)
    return run_with_display(options);

  if (std::optional<std::string> error = check_device_folder(options.device.folder))
    return usage_error(*error);
  device_tool::ScriptFile script(options.script, { options.device.width, options.device.height });
  if (!script.check())
    return script_error(script);
  std::FILE* log = nullptr;
  if (int failed = prepare_device(options, log))
    return failed;
  platform::configure(options.device);
  shell::create_default_button_keys();
  return run_logged(options, log, [&](HINSTANCE program, device_tool::SessionLog& session_log) {
    device_tool::Runner runner(script, script.name(), program, session_log);
    return runner.run();
  });
}
