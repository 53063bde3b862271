// vitrelo-device: runs the program on a headless device and replays a
// session script. Everything is checked before the device comes up: the
// options, the whole script and the screen image.
#include "platform/gdi/text.h"
#include "platform/kernel/module.h"
#include "platform/root/root.h"
#include "platform/shell/button_keys.h"
#include "platform/shell/screen_image.h"
#include "res/embedded.h"
#include "tools/vitrelo-device/options.h"
#include "tools/vitrelo-device/printable.h"
#include "tools/vitrelo-device/runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr int EXIT_USAGE = 2;
// How much of a bad line, and of the reason, a message shows.
constexpr size_t MESSAGE_LINE_LENGTH = 80;
constexpr size_t MESSAGE_REASON_LENGTH = 160;

int usage_error(const std::string& message)
{
  std::fprintf(stderr, "vitrelo-device: %s\nTry 'vitrelo-device --help'.\n", message.c_str());
  return EXIT_USAGE;
}

struct ScriptText {
  std::string name; // for messages
  std::string text;
  bool readable { true };
};

ScriptText read_script(const std::optional<std::string>& path)
{
  if (!path || *path == "-") {
    std::stringstream text;
    text << std::cin.rdbuf();
    return { "the script on standard input", text.str() };
  }
  std::ifstream file(*path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return { "script " + *path, text.str(), bool(file) };
}

std::FILE* open_log(const std::optional<std::string>& path)
{
  return path ? std::fopen(path->c_str(), "w") : stderr;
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

  ScriptText script = read_script(options.script);
  if (!script.readable)
    return usage_error("cannot read the script " + *options.script);
  device_tool::ParsedScript events = device_tool::parse_script(script.text);
  if (events.error) {
    const device_tool::ScriptError& error = *events.error;
    std::fprintf(stderr, "vitrelo-device: %s, line %d: %s: %s\n", script.name.c_str(), error.line,
        device_tool::printable_excerpt(error.reason, MESSAGE_REASON_LENGTH).c_str(),
        device_tool::printable_excerpt(error.text, MESSAGE_LINE_LENGTH).c_str());
    return EXIT_USAGE;
  }
  if (options.device.screen_image) {
    device::ImageReadResult image
        = shell::read_screen_image(*options.device.screen_image, options.device.width, options.device.height);
    if (!image)
      return usage_error(image.error);
  }
  std::FILE* log = open_log(options.log);
  if (!log)
    return usage_error("cannot write the log " + *options.log);

  // Text needs the device's font files; without them nothing could be read.
  if (std::string fonts = gdi::text::font_problem(); !fonts.empty()) {
    std::fprintf(stderr, "vitrelo-device: %s\n", fonts.c_str());
    return EXIT_FAILURE;
  }
  platform::configure(options.device);
  shell::create_default_button_keys();
  HINSTANCE program = kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size());
  device_tool::SessionLog session_log(log);
  device_tool::Runner runner(std::move(events.events), script.name, program, session_log);
  int exit_code = runner.run();
  if (log != stderr)
    std::fclose(log);
  return exit_code;
}
