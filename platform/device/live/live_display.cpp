#include "platform/device/live/live_display.h"

#include "platform/device/wayland/wayland_display.h"
#include "platform/device/x11/x11_display.h"

#include <cstdlib>

namespace device::live {
namespace {

bool wayland_named()
{
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name && *name;
}

bool x11_named()
{
  const char* name = std::getenv("DISPLAY");
  return name && *name;
}

template <typename Concrete>
LiveDisplay wrap(std::unique_ptr<Concrete> display)
{
  LiveDisplay live;
  Concrete* shown = display.get();
  live.set_button_handler = [shown](std::function<void(int)> handler) { shown->set_button_handler(std::move(handler)); };
  live.lost = [shown] { return shown->display_lost(); };
  live.lost_message = [shown] { return shown->exhausted_message(); };
  if constexpr (requires { shown->connection_killed(); })
    live.killed = [shown] { return shown->connection_killed(); };
  else
    live.killed = [] { return false; };
  live.display = std::move(display);
  return live;
}

LiveDisplay open_wayland(const LiveOptions& options)
{
  wayland::WaylandOptions wayland;
  wayland.mode = options.desktop ? wayland::Mode::Desktop : wayland::Mode::DeviceWindow;
  wayland.width = options.width;
  wayland.height = options.height;
  wayland.format = options.format;
  wayland.scale = options.scale;
  wayland::OpenError error;
  std::unique_ptr<wayland::WaylandDisplay> display = wayland::WaylandDisplay::open(wayland, error);
  if (!display)
    return LiveDisplay { nullptr, error.exit_code, error.message, {}, {}, {}, 6, {} };
  return wrap(std::move(display));
}

LiveDisplay open_x11(const LiveOptions& options)
{
  x11::X11Options x11;
  x11.mode = options.desktop ? x11::Mode::Desktop : x11::Mode::DeviceWindow;
  x11.width = options.width;
  x11.height = options.height;
  x11.format = options.format;
  x11.scale = options.scale;
  x11::OpenError error;
  std::unique_ptr<x11::X11Display> display = x11::X11Display::open(x11, error);
  if (!display)
    return LiveDisplay { nullptr, error.exit_code, error.message, {}, {}, {}, 6, {} };
  return wrap(std::move(display));
}

}

std::optional<Backend> backend_named(const std::string& name)
{
  if (name == "wayland")
    return Backend::Wayland;
  if (name == "x11")
    return Backend::X11;
  return std::nullopt;
}

bool live_display_available() { return (wayland_named() && wayland::compositor_answers("")) || x11_named(); }

LiveDisplay open_live_display(const LiveOptions& options)
{
  Backend backend = options.backend;
  if (backend == Backend::Automatic)
    backend = wayland_named() && wayland::compositor_answers("") ? Backend::Wayland : Backend::X11;
  return backend == Backend::Wayland ? open_wayland(options) : open_x11(options);
}

}
