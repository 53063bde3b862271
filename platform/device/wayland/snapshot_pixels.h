// The output's picture as the compositor copies it (its own pixel format,
// in the output's buffer orientation, perhaps upside down) turned once into
// the device's screen: XRGB8888 in the orientation the user sees.
#pragma once

#include "platform/device/display.h"

#include <cstdint>

namespace device::wayland {

struct CapturedImage {
  uint32_t shm_format { 0 }; // a wl_shm format code
  int width { 0 };
  int height { 0 };
  int stride { 0 };
  const uint8_t* pixels { nullptr };
  bool y_invert { false };   // the rows come bottom-up
};

// Whether the snapshot can be taken in this wl_shm format.
bool snapshot_format_supported(uint32_t shm_format);

// The size of the screen the user sees for a buffer of this size under a
// wl_output transform (0 to 7): a quarter turn swaps the sides.
void transformed_size(int transform, int& width, int& height);

// Writes the captured image into `target` (XRGB8888, of the transformed
// size), undoing the output's transform.
void convert_snapshot(const CapturedImage& image, int transform, const Framebuffer& target);

}
