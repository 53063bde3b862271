// The program's own executable. Where a Wayland compositor answers at
// $WAYLAND_DISPLAY, or else $DISPLAY names an X display, the device is that
// desktop: its screen is the output or X screen, its home screen the desktop
// as it is at launch, with no device shell, and the program's windows are
// shown over it. `--backend wayland|x11` chooses by hand. Elsewhere it is
// the headless device.
#include "platform/device/live/live_display.h"
#include "platform/gdi/text.h"
#include "platform/kernel/process_entry.h"
#include "platform/root/root.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Takes `--backend NAME` (or `--backend=NAME`) out of the arguments, which
// otherwise go to the program; false with a message when NAME is not one.
bool take_backend(std::vector<char*>& arguments, std::optional<device::live::Backend>& backend)
{
  for (size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    std::string name;
    size_t taken = 1;
    if (argument == "--backend" && i + 1 < arguments.size()) {
      name = arguments[i + 1];
      taken = 2;
    } else if (argument.rfind("--backend=", 0) == 0) {
      name = argument.substr(10);
    } else if (argument == "--backend") {
      name = "";
    } else {
      continue;
    }
    backend = device::live::backend_named(name);
    if (!backend) {
      std::fprintf(stderr, "vitrelo: --backend takes wayland or x11, not '%s'\n", name.c_str());
      return false;
    }
    arguments.erase(arguments.begin() + long(i), arguments.begin() + long(i + taken));
    return true;
  }
  return true;
}

}

int main(int argc, char** argv)
{
  // Text needs the device's font files; without them nothing could be read.
  if (std::string fonts = gdi::text::font_problem(); !fonts.empty()) {
    std::fprintf(stderr, "vitrelo: %s\n", fonts.c_str());
    return EXIT_FAILURE;
  }
  std::vector<char*> arguments(argv, argv + argc);
  std::optional<device::live::Backend> backend;
  if (!take_backend(arguments, backend))
    return 2;
  int count = int(arguments.size());
  arguments.push_back(nullptr);
  if (!backend && !device::live::live_display_available())
    return kernel::run_program_process(count, arguments.data());

  device::live::LiveOptions options;
  options.backend = backend.value_or(device::live::Backend::Automatic);
  options.desktop = true;
  device::live::LiveDisplay desktop = device::live::open_live_display(options);
  if (!desktop.display) {
    std::fprintf(stderr, "%s\n", desktop.message.c_str());
    return desktop.exit_code;
  }
  device::DeviceConfig config;
  config.shell = false;
  config.home_from_screen = true;
  platform::configure(config, std::move(desktop.display));
  int exit_code = kernel::run_program_process(count, arguments.data());
  if (desktop.lost()) {
    std::fprintf(stderr, "%s\n", desktop.lost_message().c_str());
    return desktop.lost_exit_code;
  }
  return exit_code;
}
