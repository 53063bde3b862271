// Opening one real display with the choices every backend shares, for the
// chooser (X11) and the Wayland module.
#pragma once

#include "platform/device/live/live_display.h"

namespace device::live {

// The hooks keep a plain pointer to the display, so they may be called only while the returned
// LiveDisplay's `display` is alive.
template <typename Concrete>
LiveDisplay wrap(std::unique_ptr<Concrete> display)
{
  LiveDisplay live;
  // Taken before the move below, which leaves `display` null while the object itself stays where
  // it is.
  Concrete* shown = display.get();
  live.set_button_handler = [shown](std::function<void(int)> handler) { shown->set_button_handler(std::move(handler)); };
  live.lost = [shown] { return shown->display_lost(); };
  live.lost_message = [shown] { return shown->exhausted_message(); };
  // Settled at compile time: a backend without connection_killed, such as WaylandDisplay, gets a
  // hook that answers false.
  if constexpr (requires { shown->connection_killed(); })
    live.killed = [shown] { return shown->connection_killed(); };
  else
    live.killed = [] { return false; };
  live.display = std::move(display);
  return live;
}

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
  // On failure the hooks stay empty, and calling an empty std::function throws, so a caller looks
  // at `display` first.
  if (!display)
    return LiveDisplay { nullptr, error.exit_code, error.message, {}, {}, {}, 6, {} };
  return wrap(std::move(display));
}

}
