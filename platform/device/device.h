// The device the platform runs on: its screen, its clock, its file-system
// folder and the source of its input. The rest of the platform layer reaches
// the device only through this header.
#pragma once

#include "platform/device/display.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace device {

struct DeviceConfig {
  int width { 240 };
  int height { 320 };
  ScreenFormat format { ScreenFormat::Rgb565 };
  bool shell { true };                     // create the shell's task bar, input-panel button and home screen
  std::optional<std::filesystem::path> folder;       // default: $VITRELO_DEVICE, else $XDG_DATA_HOME/vitrelo/device
  std::optional<std::filesystem::path> screen_image; // home-screen background (PNG or BMP of the screen's size)
  // Help pages the device's help viewer shows open in the host's browser
  // (when a display exists); $VITRELO_HOST_BROWSER set to 0 or 1 overrides.
  bool host_browser { false };
};

// The layers above the device that come up with it (the window system, then
// the shell) and go down before it is replaced. The composition root
// installs them; without them the device runs with no windows, as the
// graphics engine's tests use it.
struct Layers {
  void (*bring_up)() { nullptr };
  void (*tear_down)() { nullptr };
};
void set_layers(Layers layers);

// Brings the device up with this configuration, replacing a running one
// (every window is destroyed and the screen is made anew). Without a call,
// the default device comes up on first use.
void configure(const DeviceConfig& config);

// The running device's configuration and screen; both bring the default
// device up when none runs yet.
const DeviceConfig& config();
Framebuffer& screen();

// The device folder that stands for the device's file system.
const std::filesystem::path& folder();

// Device time in milliseconds since the device came up. It is counted in 64
// bits, so deadlines never wrap; what programs see of it (GetTickCount, the
// time of a message) is its low 32 bits, which wrap as on the device.
Milliseconds now_ms();
uint32_t tick_count();

// Device time `ms` milliseconds after `from`, stopping at the end of the range.
Milliseconds time_after(Milliseconds from, Milliseconds ms);

// What the platform's message loop does when it has nothing to retrieve:
// the device runs its input source until input has been delivered to the
// window system, or until device time reaches the deadline. It returns true
// when input was delivered, false when the deadline passed. When the input
// source has nothing more to give while a program waits, the device ends the
// process with a message (a scripted session ended too early).
bool wait_for_input(std::optional<Milliseconds> deadline_ms);

// The input source: the headless backend replays a script through it.
class InputSource {
public:
  virtual ~InputSource() = default;
  // Runs input until some was delivered (return true) or time reached the
  // deadline (return false). Returns std::nullopt when it has no more input.
  virtual std::optional<bool> run_until_input(std::optional<Milliseconds> deadline_ms) = 0;
  // What the device prints when the source has run out while a program waits.
  virtual std::string exhausted_message() const
  {
    return "device: the input ended while the program was still running";
  }
};
void set_input_source(InputSource* source);

// Advances device time (used by the input source; never moves backwards).
void advance_time_to(Milliseconds ms);

}
