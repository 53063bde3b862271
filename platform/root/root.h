// The composition root: the one place that knows every layer. It brings the
// device up, then the window system, then the shell's windows, and takes
// them down in the other order when the device is replaced.
#pragma once

#include "platform/device/device.h"

namespace platform {

// Installs the layers with the device (done once, before main, as well) and
// brings the device up with this configuration on this display (none: the
// headless one), replacing a running device.
void configure(const device::DeviceConfig& config, std::unique_ptr<device::Display> display = nullptr);

}
