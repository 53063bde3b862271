// The tool's command-line options.
#pragma once

#include "platform/device/device.h"

#include <optional>
#include <string>
#include <vector>

namespace device_tool {

struct Options {
  device::DeviceConfig device;        // size, depth, --screen, --no-shell, --device
  std::optional<std::string> script;  // none or "-": standard input
  std::optional<std::string> log;     // none: standard error
  bool display { false };             // on the X display ($DISPLAY) in a window, with real time
  std::optional<int> scale;           // the window's whole-number enlargement, 1 to 8
  std::optional<std::string> backend; // "wayland" or "x11": that display for --display
  bool help { false };
};

struct ParsedOptions {
  Options options;
  std::optional<std::string> error;
};

ParsedOptions parse_options(const std::vector<std::string>& arguments);

// The text --help prints.
std::string usage();

}
