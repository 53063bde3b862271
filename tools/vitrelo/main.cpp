// The program's own executable. Where $DISPLAY names an X display the
// device is that desktop: its screen is the X screen, its home screen the
// desktop as it is at launch, with no device shell, and the program's
// windows are real X windows over it. Elsewhere it is the headless device.
#include "platform/device/x11/x11_display.h"
#include "platform/gdi/text.h"
#include "platform/root/root.h"
#include "process_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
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
  platform::configure(config, std::move(display));
  int exit_code = kernel::run_program_process(argc, argv);
  if (desktop.display_lost()) {
    std::fprintf(stderr, "%s\n", desktop.exhausted_message().c_str());
    return device::x11::EXIT_DISPLAY_LOST;
  }
  return exit_code;
}
