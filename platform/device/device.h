// The device the platform runs on: its configuration, its display (the
// screen's memory, device time and the wait for input), its file-system
// folder, and the window system above it that takes the input. The rest of
// the platform layer reaches the device only through this header.
#pragma once

#include "platform/device/display.h"

#include <cstdint>
#include <filesystem>
#include <memory>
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
  bool home_from_screen { false };         // the home screen is what the display's screen shows as the device comes up (a desktop)
  bool help_window { true };  // the help viewer shows its pages in a window on the device's screen
  bool host_browser { false }; // and opens them in the host's browser (xdg-open), when a display exists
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

// Brings the device up with this configuration on this display (none: the
// headless display, screen memory of the configured size whose time and
// input come from the input source), replacing a running one: every window
// is destroyed and the screen is made anew. A display brings its own screen,
// whose size and format the configuration then takes. Without a call, the
// default device comes up headless on first use.
void configure(const DeviceConfig& config, std::unique_ptr<Display> display = nullptr);

// The running device's configuration, screen and display; each brings the
// default device up when none runs yet.
const DeviceConfig& config();
Framebuffer& screen();
// The screen's size, format and memory, without waiting for its pixels (see Display::layout).
const Framebuffer& screen_layout();
Display& display();

// The device folder that stands for the device's file system.
const std::filesystem::path& folder();

// Counts the times the device came up: what the device holds in memory for
// one run (the registry) starts again from its files on the next.
uint64_t generation();

// Device time in milliseconds since the device came up. It is counted in 64
// bits, so deadlines never wrap; what programs see of it (GetTickCount, the
// time of a message) is its low 32 bits, which wrap as on the device.
Milliseconds now_ms();
uint32_t tick_count();

// Device time `ms` milliseconds after `from`, stopping at the end of the range.
Milliseconds time_after(Milliseconds from, Milliseconds ms);

// The graphics engine reports each rectangle it writes on the screen; the
// device keeps them until the next present.
void screen_written(const ScreenRect& rect);

// Shows what was written since the last present (done before each wait for
// input, so once for each batch of input, not for each drawing call).
void present();

// What the device needs of the window system above it: somewhere to deliver
// input, and the top-level windows, which it tells the display about before
// each present.
class WindowSystem : public InputSink {
public:
  virtual void report_windows(Display& display) = 0;
};
void set_window_system(WindowSystem* windows);

// What the platform's message loop does when it has nothing to retrieve:
// the display runs until input has been delivered to the window system, or
// until device time reaches the deadline. When no more input will ever come
// (the script ended, the display went away) the run has ended: this wait
// and every later one answer Exhausted, and the message loop then ends the
// program as a quit request would. Whoever started the run (the device
// tool, the program's executable) reads why with input_ended().
WaitResult wait_for_input(std::optional<Milliseconds> deadline_ms);

// Why the run ended, once the input is exhausted; none while it runs.
std::optional<std::string> input_ended();
// Ends the run with that reason (the display was switched off, say).
void end_input(std::string reason);

// The input source: the headless display replays a script through it.
class InputSource {
public:
  virtual ~InputSource() = default;
  // Runs input until some was delivered (return true) or time reached the
  // deadline (return false). Returns std::nullopt when it has no more input.
  virtual std::optional<bool> run_until_input(std::optional<Milliseconds> deadline_ms) = 0;
  // Why the run ended when the source ran out while a program waits.
  virtual std::string exhausted_message() const
  {
    return "device: the input ended while the program was still running";
  }
};
// Another source starts a new run (an ended one is forgotten).
void set_input_source(InputSource* source);

// Advances device time (used by the input source; never moves backwards).
// Only the headless display's virtual clock moves; a live display's clock
// is real time.
void advance_time_to(Milliseconds ms);

}
