/*
 * Turns the caller's options into one open display behind a bundle of functions that looks the
 * same for both backends. The backend is given or picked from the environment, opened through a
 * shared template, then wrapped so that its extra calls become closures. Those closures hold a
 * plain pointer to the display the bundle owns, so they may be called only while that display
 * lives.
 */
#include "platform/device/live/live_display.h"

#include "platform/device/wayland/wayland_display.h"
#include "platform/device/x11/x11_display.h"

#include <cstdlib>

namespace device::live {
namespace {

bool wayland_named()
{
  // Set but empty counts as unset.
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
  // Taken before the move below empties `display`; the object itself stays where it is, so the
  // captured pointer remains good.
  Concrete* shown = display.get();
  live.set_button_handler = [shown](std::function<void(int)> handler) { shown->set_button_handler(std::move(handler)); };
  live.lost = [shown] { return shown->display_lost(); };
  live.lost_message = [shown] { return shown->exhausted_message(); };
  // A backend without connection_killed still gets a callable `killed`, which answers false.
  if constexpr (requires { shown->connection_killed(); })
    live.killed = [shown] { return shown->connection_killed(); };
  else
    live.killed = [] { return false; };
  live.display = std::move(display);
  return live;
}

// Opens one real display with the choices every backend shares.
template <typename Concrete, typename Options, typename OpenError, typename Mode>
LiveDisplay open_backend(const LiveOptions& options)
{
  Options chosen;
  chosen.mode = options.desktop ? Mode::Desktop : Mode::DeviceWindow;
  chosen.width = options.width;
  chosen.height = options.height;
  chosen.format = options.format;
  chosen.scale = options.scale;
  OpenError error;
  std::unique_ptr<Concrete> display = Concrete::open(chosen, error);
  // On failure the function members stay empty, and calling an empty std::function throws, so
  // `display` has to be checked first.
  if (!display)
    return LiveDisplay { nullptr, error.exit_code, error.message, {}, {}, {}, 6, {} };
  return wrap(std::move(display));
}

LiveDisplay open_wayland(const LiveOptions& options)
{
  return open_backend<wayland::WaylandDisplay, wayland::WaylandOptions, wayland::OpenError, wayland::Mode>(options);
}

LiveDisplay open_x11(const LiveOptions& options)
{
  return open_backend<x11::X11Display, x11::X11Options, x11::OpenError, x11::Mode>(options);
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
  // A Wayland name where no compositor answers falls back to X11, whether or not DISPLAY is set.
  if (backend == Backend::Automatic)
    backend = wayland_named() && wayland::compositor_answers("") ? Backend::Wayland : Backend::X11;
  return backend == Backend::Wayland ? open_wayland(options) : open_x11(options);
}

}
