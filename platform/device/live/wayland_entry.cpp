// The Wayland module's entry points (see wayland_module.h).
#include "platform/device/live/open_backend.h"
#include "platform/device/live/wayland_module.h"
#include "platform/device/wayland/wayland_display.h"

extern "C" {

// C linkage keeps the symbol unmangled, so dlsym finds it under exactly the name in
// WAYLAND_ANSWERS_ENTRY.
__attribute__((visibility("default"))) bool vitrelo_wayland_compositor_answers()
{
  return device::wayland::compositor_answers("");
}

// The result replaces whatever `opened` held; after a failed open its `display` is null and the
// reason stands beside it.
__attribute__((visibility("default"))) void vitrelo_wayland_open(const device::live::LiveOptions& options, device::live::LiveDisplay& opened)
{
  namespace wayland = device::wayland;
  opened = device::live::open_backend<wayland::WaylandDisplay, wayland::WaylandOptions, wayland::OpenError, wayland::Mode>(options);
}
}
