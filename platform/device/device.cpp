// The device core: configuration, the display, the device folder, the
// rectangles written since the last present and the wait for input.
#include "platform/device/device.h"

#include "platform/device/folder_entry.h"
#include "platform/device/headless_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <vector>

namespace device {
namespace {

// Written rectangles kept before they are merged into one: enough for a
// lens update (the uncovered rest of the old lens, the new lens, its
// outline), so steady drawing never allocates.
constexpr size_t WRITTEN_RECTS = 16;

struct DeviceState {
  DeviceConfig config;
  std::unique_ptr<Display> display;
  // Borrowed from `display`, and set only when bring_up makes the headless display itself. It
  // stays null for a display the caller passed in, so advance_time_to then does nothing.
  HeadlessDisplay* headless { nullptr }; // the display, when it is the headless one
  std::filesystem::path folder;
  std::vector<ScreenRect> written;
  std::optional<std::string> ended;
  bool running { false };
  uint64_t generation { 0 };
  Layers layers;
  WindowSystem* windows { nullptr };
};

DeviceState& state()
{
  static DeviceState instance;
  return instance;
}

// Kept apart from DeviceState, so setting a source doesn't bring the device up, and the source
// stays set when configure replaces the display.
InputSource*& source()
{
  static InputSource* source = nullptr;
  return source;
}

// Where input goes while no window system runs.
class NoWindows final : public InputSink {
public:
  void deliver(const InputEvent&) override { }
};

std::filesystem::path default_folder()
{
  // A variable that is set but empty counts as unset here and below, so the search goes on to the
  // next one.
  if (const char* explicit_folder = std::getenv("VITRELO_DEVICE"); explicit_folder && *explicit_folder)
    return explicit_folder;
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home)
    return std::filesystem::path(data_home) / "vitrelo" / "device";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "vitrelo" / "device";
}

void bring_up(const DeviceConfig& config, std::unique_ptr<Display> display)
{
  DeviceState& device = state();
  device.config = config;
  // One bad dimension replaces both: 0 × 480 becomes 240 × 320, not 240 × 480.
  if (device.config.width < 1 || device.config.height < 1) {
    device.config.width = 240;
    device.config.height = 320;
  }
  device.headless = nullptr;
  if (!display) {
    auto headless = std::make_unique<HeadlessDisplay>(device.config.width, device.config.height, device.config.format);
    device.headless = headless.get();
    display = std::move(headless);
  }
  device.display = std::move(display);
  // The display has the last word on size and format. layout() is enough for that and doesn't wait
  // for the screen's first contents.
  const Framebuffer& screen = device.display->layout();
  device.config.width = screen.width;
  device.config.height = screen.height;
  device.config.format = screen.format;
  device.folder = config.folder ? *config.folder : default_folder();
  ++device.generation;
  prepare_device_folder(device.folder);
  device.written.clear();
  device.written.reserve(WRITTEN_RECTS);
  device.ended.reset();
  // Must precede the layers' bring_up: a layer that calls screen() or config() goes through
  // running_device, which would otherwise start a second bring-up inside this one.
  device.running = true;
  if (device.layers.bring_up)
    device.layers.bring_up();
}

DeviceState& running_device()
{
  DeviceState& device = state();
  if (!device.running)
    bring_up(DeviceConfig {}, nullptr);
  return device;
}

ScreenRect bounds(const ScreenRect& a, const ScreenRect& b)
{
  return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom) };
}

bool contains(const ScreenRect& outer, const ScreenRect& inner)
{
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

}

void set_layers(Layers layers) { state().layers = layers; }

void configure(const DeviceConfig& config, std::unique_ptr<Display> display)
{
  DeviceState& device = state();
  if (device.running) {
    // The layers go down while `running` is still set and the display still exists, so what they
    // call on the way down reaches the old device instead of bringing up a default one.
    if (device.layers.tear_down)
      device.layers.tear_down();
    device.running = false;
    device.headless = nullptr;
    device.display.reset();
  }
  bring_up(config, std::move(display));
}

const DeviceConfig& config() { return running_device().config; }
Framebuffer& screen() { return running_device().display->framebuffer(); }
const Framebuffer& screen_layout() { return running_device().display->layout(); }
Display& display() { return *running_device().display; }
const std::filesystem::path& folder() { return running_device().folder; }
uint64_t generation() { return running_device().generation; }
Milliseconds now_ms() { return running_device().display->now_ms(); }
uint32_t tick_count() { return uint32_t(now_ms()); }

Milliseconds time_after(Milliseconds from, Milliseconds ms)
{
  // Compares with the room left above `from`, since the sum itself could wrap: with `from` 5 below
  // the maximum and `ms` 10, 10 > 5 gives the maximum.
  return ms > std::numeric_limits<Milliseconds>::max() - from ? std::numeric_limits<Milliseconds>::max() : from + ms;
}

void advance_time_to(Milliseconds ms)
{
  if (HeadlessDisplay* headless = running_device().headless)
    headless->advance_time_to(ms);
}

void screen_written(const ScreenRect& rect)
{
  if (rect.empty())
    return;
  std::vector<ScreenRect>& written = running_device().written;
  // Only the newest rectangle is checked, which is cheap and catches repeated drawing in one
  // place. Overlaps with older ones stay in the list.
  if (!written.empty() && contains(written.back(), rect))
    return;
  if (written.size() < WRITTEN_RECTS) {
    written.push_back(rect);
    return;
  }
  // Full: everything becomes one rectangle around it all.
  ScreenRect all = rect;
  // The 17th rectangle lands here: {0,0,10,10} and {50,50,60,60} would merge into {0,0,60,60},
  // unwritten pixels included. The assign reuses the reserved storage, and the list grows again
  // from one entry.
  for (const ScreenRect& r : written)
    all = bounds(all, r);
  written.assign(1, all);
}

void present()
{
  DeviceState& device = running_device();
  if (device.written.empty())
    return;
  device.display->present(device.written);
  device.written.clear();
}

void set_window_system(WindowSystem* windows) { state().windows = windows; }

WaitResult wait_for_input(std::optional<Milliseconds> deadline_ms)
{
  DeviceState& device = running_device();
  if (device.ended)
    return WaitResult::Exhausted;
  // Windows are reported before the present, so the display knows the current ones when it shows
  // the pixels.
  if (device.windows)
    device.windows->report_windows(*device.display);
  present();
  NoWindows no_windows;
  InputSink& sink = device.windows ? static_cast<InputSink&>(*device.windows) : no_windows;
  WaitResult result = device.display->wait_for_input(deadline_ms, sink);
  // An event delivered during the wait may have called end_input; that earlier reason is kept.
  // Once `ended` holds a value, even an empty text, later waits return at the top without
  // presenting.
  if (result == WaitResult::Exhausted && !device.ended)
    device.ended = device.display->exhausted_message();
  return result;
}

// Reads the state directly, so asking never brings a device up.
std::optional<std::string> input_ended() { return state().running ? state().ended : std::nullopt; }

void end_input(std::string reason)
{
  DeviceState& device = running_device();
  if (!device.ended)
    device.ended = std::move(reason);
}

void set_input_source(InputSource* new_source)
{
  source() = new_source;
  // Removing the source with null leaves an ended run ended.
  if (new_source && state().running)
    state().ended.reset();
}

namespace detail {
InputSource* input_source() { return source(); }
}

}
