// The program's own executable. Where $DISPLAY names an X display the
// device is that desktop: its screen is the X screen, its home screen the
// desktop as it is at launch, with no device shell, and the program's
// windows are real X windows over it. Elsewhere it is the headless device.
#include "platform/device/x11/x11_display.h"
#include "platform/gdi/text.h"
#include "platform/kernel/process_entry.h"
#include "platform/root/root.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* USAGE = R"(usage: vitrelo [--help | --version]

Starts Vitrelo, the screen magnifier. Where $DISPLAY names an X display it
magnifies that desktop: press the left mouse button and drag, and the lens
follows; releasing the button ends the run (with tap-and-hold set the lens
stays, the arrows move it, Enter ends it). Ctrl+Q ends the run while none of
its dialogs is open. Without a display it runs on the headless device, which
has no input of its own: use vitrelo-device there.

The device folder (options in system.reg, captures in \My Documents) is
$VITRELO_DEVICE, else $XDG_DATA_HOME/vitrelo/device, else
~/.local/share/vitrelo/device.

  --help     this text
  --version  the program's version

Exit codes besides the program's own: 2 for an argument it does not take,
4 when the display cannot be reached, 5 when its depth is not 16, 24 or 32,
6 when the X server goes away during the run.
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
  if (std::optional<int> exit_code = host_options(argc, argv))
    return *exit_code;
  // Text needs the device's font files; without them nothing could be read.
  if (std::string fonts = gdi::text::font_problem(); !fonts.empty()) {
    std::fprintf(stderr, "vitrelo: %s\n", fonts.c_str());
    return EXIT_FAILURE;
  }
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name || !*display_name)
    return kernel::run_program_process(argc, argv);

  device::x11::X11Options options;
  options.mode = device::x11::Mode::Desktop;
  device::x11::OpenError error;
  std::unique_ptr<device::x11::X11Display> display = device::x11::X11Display::open(options, error);
  if (!display) {
    std::fprintf(stderr, "%s\n", error.message.c_str());
    return error.exit_code;
  }
  device::x11::X11Display& desktop = *display;
  device::DeviceConfig config;
  config.shell = false;
  config.home_from_screen = true;
  // Help opens where a desktop user looks for it: in the host's browser.
  config.help_window = false;
  config.host_browser = true;
  platform::configure(config, std::move(display));
  int exit_code = kernel::run_program_process(argc, argv);
  if (desktop.display_lost()) {
    std::fprintf(stderr, "%s\n", desktop.exhausted_message().c_str());
    return device::x11::EXIT_DISPLAY_LOST;
  }
  return exit_code;
}
