// The window system as the device sees it: the input sink its display
// delivers to, and the reporter of the top-level windows the display may
// show as windows of its own.
#pragma once

#include "platform/device/device.h"

namespace user {

device::WindowSystem& device_windows();

// The display is going away with its device: the next one knows no window.
void forget_reported_windows();

}
