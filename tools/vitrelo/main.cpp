// The program's own executable. Where a Wayland compositor answers at
// $WAYLAND_DISPLAY, or else $DISPLAY names an X display, the device is that
// desktop: its screen is the output or X screen, its home screen the desktop
// as it is at launch, with no device shell, and the program's windows are
// shown over it. `--backend wayland|x11` chooses by hand. Elsewhere it is
// the headless device.
#include "platform/device/live/live_display.h"
#include "platform/gdi/text.h"
#include "platform/root/root.h"
#include "process_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

constexpr const char* USAGE = R"(usage: vitrelo [--backend wayland|x11] [--help | --version]

Starts Vitrelo, the screen magnifier. Where a Wayland compositor answers at
$WAYLAND_DISPLAY, or else $DISPLAY names an X display, it magnifies that
desktop: press the left mouse button and drag, and the lens
follows; releasing the button ends the run (with tap-and-hold set the lens
stays, the arrows move it, Enter ends it). Ctrl+Q ends the run while none of
its dialogs is open. Without a display it runs on the headless device, which
has no input of its own: use vitrelo-device there.

The device folder (options in system.reg, captures in \My Documents) is
$VITRELO_DEVICE, else $XDG_DATA_HOME/vitrelo/device, else
~/.local/share/vitrelo/device.

  --backend wayland|x11  that display, not the one found ($WAYLAND_DISPLAY
             first, then $DISPLAY)
  --help     this text
  --version  the program's version

Exit codes besides the program's own: 2 for an argument it does not take,
4 when the display cannot be reached, 5 when it offers nothing the device can
use (an X depth other than 16, 24 or 32), 6 when the display server goes away
during the run, 7 when the screen cannot be read at launch (Wayland).
)";

constexpr const char* VERSION = "vitrelo 1.41\n";

// The program itself takes no command line, as on the handheld; these
// options belong to this executable. Returns the exit code when they end
// the run before it starts.
std::optional<int> host_options(int argc, char** argv)
{
  if (argc < 2)
    return std::nullopt;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(USAGE, stdout);
    return EXIT_SUCCESS;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs(VERSION, stdout);
    return EXIT_SUCCESS;
  }
  int refused = 1;
  while (refused < argc - 1 && (std::strcmp(argv[refused], "--help") == 0 || std::strcmp(argv[refused], "--version") == 0))
    ++refused;
  std::fprintf(stderr, "vitrelo: %s '%s'; it takes --help or --version alone (see vitrelo --help)\n",
      argc == 2 ? "unknown argument" : "unexpected argument", argv[refused]);
  return 2;
}

}

int main(int argc, char** argv)
{
  std::vector<char*> arguments(argv, argv + argc);
  std::optional<device::live::Backend> backend;
  if (!take_backend(arguments, backend))
    return 2;
  int count = int(arguments.size());
  if (std::optional<int> exit_code = host_options(count, arguments.data()))
    return *exit_code;
  // Text needs the device's font files; without them nothing could be read.
  if (std::string fonts = gdi::text::font_problem(); !fonts.empty()) {
    std::fprintf(stderr, "vitrelo: %s\n", fonts.c_str());
    return EXIT_FAILURE;
  }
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
  // Help opens where a desktop user looks for it: in the host's browser.
  config.help_window = false;
  config.host_browser = true;
  platform::configure(config, std::move(desktop.display));
  int exit_code = kernel::run_program_process(count, arguments.data());
  if (desktop.lost()) {
    std::fprintf(stderr, "%s\n", desktop.lost_message().c_str());
    return desktop.lost_exit_code;
  }
  // Killed from outside (xkill): closed by force, as when its window is closed.
  if (desktop.killed())
    std::fprintf(stderr, "%s\n", desktop.lost_message().c_str());
  return exit_code;
}
