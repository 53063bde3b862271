// The device's clock: device time 0 is 9:00 in the morning of the day the
// device came up, so every session shows the same times.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// Minutes since midnight at this device time.
uint32_t minute_of_day(uint64_t device_ms);

// "9:00", "13:05": hours without a leading zero, 24-hour.
std::string clock_text(uint64_t device_ms);

}
