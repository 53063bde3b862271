// The Wayland backend is a module of its own (vitrelo-wayland.so) with the
// client libraries it needs (libwayland, xkbcommon, libdbus), loaded the
// first time a Wayland display is asked about: a run on X11 or on the
// headless device never loads them.
#pragma once

#include "platform/device/live/live_display.h"

namespace device::live {

// The module's entry points.
extern "C" {
using WaylandAnswers = bool();
using WaylandOpen = void(const LiveOptions& options, LiveDisplay& opened);
}
constexpr const char* WAYLAND_ANSWERS_ENTRY = "vitrelo_wayland_compositor_answers";
constexpr const char* WAYLAND_OPEN_ENTRY = "vitrelo_wayland_open";

// Whether a compositor answers at $WAYLAND_DISPLAY; false when the module
// cannot be loaded.
bool wayland_compositor_answers();
// The Wayland display; when the module cannot be loaded, none, with exit
// code 4 and why.
LiveDisplay open_wayland(const LiveOptions& options);

}
