// The layers above the device that come up and go down with it.
#pragma once

namespace device::detail {

// After the screen exists: the device's libraries get their entry points, the
// window system starts and the shell creates its windows (task bar,
// input-panel button, home screen) and paints them.
void bring_up_layers();
// Before the device is replaced: every window and window class goes.
void tear_down_layers();

}
