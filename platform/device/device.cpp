// The device core: configuration, the screen's memory, the device folder,
// device time and the wait for input.
#include "platform/device/device.h"

#include "platform/device/help_page.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <vector>

namespace device {
namespace {

struct DeviceState {
  DeviceConfig config;
  Framebuffer framebuffer;
  std::vector<uint8_t> pixels;
  std::filesystem::path folder;
  Milliseconds now { 0 };
  bool running { false };
  Layers layers;
};

DeviceState& state()
{
  static DeviceState instance;
  return instance;
}

InputSource*& input_source()
{
  static InputSource* source = nullptr;
  return source;
}

std::filesystem::path default_folder()
{
  if (const char* explicit_folder = std::getenv("VITRELO_DEVICE"); explicit_folder && *explicit_folder)
    return explicit_folder;
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home)
    return std::filesystem::path(data_home) / "vitrelo" / "device";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "vitrelo" / "device";
}

// The device's own folders, as a fresh handheld has them.
void create_device_folders(const std::filesystem::path& root)
{
  std::error_code error;
  for (const char* sub : { "Windows", "My Documents", "Program Files/Vitrelo" })
    std::filesystem::create_directories(root / sub, error);
  if (error)
    std::fprintf(stderr, "device: cannot create the device folder %s: %s\n", root.c_str(), error.message().c_str());
  else
    install_help_page(root);
}

void allocate_screen(DeviceState& device)
{
  const DeviceConfig& config = device.config;
  int bytes_per_pixel = config.format == ScreenFormat::Rgb565 ? 2 : 4;
  int stride = (config.width * bytes_per_pixel + 3) & ~3;
  device.pixels.assign(size_t(stride) * size_t(config.height), 0);
  device.framebuffer = Framebuffer { config.width, config.height, config.format, stride, device.pixels.data() };
}

void bring_up(const DeviceConfig& config)
{
  DeviceState& device = state();
  device.config = config;
  if (device.config.width < 1 || device.config.height < 1) {
    device.config.width = 240;
    device.config.height = 320;
  }
  device.folder = config.folder ? *config.folder : default_folder();
  create_device_folders(device.folder);
  allocate_screen(device);
  device.now = 0;
  device.running = true;
  if (device.layers.bring_up)
    device.layers.bring_up();
}

DeviceState& running_device()
{
  DeviceState& device = state();
  if (!device.running)
    bring_up(DeviceConfig {});
  return device;
}

}

void configure(const DeviceConfig& config)
{
  if (state().running) {
    if (state().layers.tear_down)
      state().layers.tear_down();
    state().running = false;
  }
  bring_up(config);
}

void set_layers(Layers layers) { state().layers = layers; }

const DeviceConfig& config() { return running_device().config; }
Framebuffer& screen() { return running_device().framebuffer; }
const std::filesystem::path& folder() { return running_device().folder; }
Milliseconds now_ms() { return running_device().now; }
uint32_t tick_count() { return uint32_t(now_ms()); }

Milliseconds time_after(Milliseconds from, Milliseconds ms)
{
  return ms > std::numeric_limits<Milliseconds>::max() - from ? std::numeric_limits<Milliseconds>::max() : from + ms;
}

void advance_time_to(Milliseconds ms)
{
  DeviceState& device = running_device();
  if (ms > device.now)
    device.now = ms;
}

void set_input_source(InputSource* source) { input_source() = source; }

bool wait_for_input(std::optional<Milliseconds> deadline_ms)
{
  running_device();
  if (InputSource* source = input_source()) {
    if (std::optional<bool> delivered = source->run_until_input(deadline_ms))
      return *delivered;
    std::fprintf(stderr, "%s\n", source->exhausted_message().c_str());
    std::exit(3);
  }
  if (deadline_ms) {
    advance_time_to(*deadline_ms);
    return false;
  }
  std::fprintf(stderr, "device: the headless device has no input source; nothing more can happen (run the program through vitrelo-device with a script)\n");
  std::exit(3);
}

}
