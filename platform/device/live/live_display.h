// Which real display the device runs on: a Wayland compositor or an X
// server, chosen from the environment or by hand. The tools open it here and
// see it only as a display, plus the few things a tool asks of a live one.
#pragma once

#include "platform/device/display.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace device::live {

enum class Backend { Automatic, Wayland, X11 };

// "wayland" or "x11"; none for anything else.
std::optional<Backend> backend_named(const std::string& name);

struct LiveOptions {
  Backend backend { Backend::Automatic };
  bool desktop { false };      // the desktop itself, else the device in a window
  int width { 240 };           // the window's device screen
  int height { 320 };
  ScreenFormat format { ScreenFormat::Rgb565 };
  int scale { 1 };
};

struct LiveDisplay {
  std::unique_ptr<Display> display; // null when it could not be opened
  int exit_code { 0 };              // then: why, for the tool's exit
  std::string message;
  // The hardware buttons go to this handler instead of the window system.
  std::function<void(std::function<void(int)>)> set_button_handler;
  // Whether the display went away while the device ran, and its exit code then.
  std::function<bool()> lost;
  std::function<std::string()> lost_message;
  int lost_exit_code { 6 };
  // Whether the display ended the device's connection at another client's
  // request (xkill): the device was closed by force, as when its window is.
  std::function<bool()> killed;
};

// Whether any live display is there to choose: an answering compositor at
// $WAYLAND_DISPLAY or a $DISPLAY named.
bool live_display_available();

// Automatic: Wayland when $WAYLAND_DISPLAY names a compositor that answers,
// else X11.
LiveDisplay open_live_display(const LiveOptions& options);

}
