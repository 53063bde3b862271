/*
 * Chooses between Wayland and X11 and opens the display through the chosen backend. A Wayland
 * session counts only if its variable is non-empty and a compositor answers; for X11 a non-empty
 * DISPLAY is enough. The availability check and the automatic choice share the Wayland test.
 */
#include "platform/device/live/live_display.h"

#include "platform/device/live/open_backend.h"
#include "platform/device/live/wayland_module.h"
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

bool live_display_available() { return (wayland_named() && wayland_compositor_answers()) || x11_named(); }

LiveDisplay open_live_display(const LiveOptions& options)
{
  Backend backend = options.backend;
  // X11 is also the result when neither variable is set; a backend named explicitly skips these
  // checks.
  if (backend == Backend::Automatic)
    backend = wayland_named() && wayland_compositor_answers() ? Backend::Wayland : Backend::X11;
  return backend == Backend::Wayland ? open_wayland(options) : open_x11(options);
}

}
