// Copying the device's screen into an X image: the same format or a
// conversion between 565 and XRGB8888, each device pixel enlarged to a
// scale × scale block (nearest).
#pragma once

#include "platform/device/display.h"

namespace device::x11 {

// Where the X side's pixels live: an image of `width` × `height` pixels.
struct ImageView {
  int width { 0 };
  int height { 0 };
  ScreenFormat format { ScreenFormat::Xrgb8888 };
  int stride { 0 };
  uint8_t* pixels { nullptr };
};

// Writes the device rectangle `rect` of `source` into `target` at
// rect × scale. The rectangle is clipped to the source first; the target
// must be at least source × scale.
void copy_scaled(const Framebuffer& source, ScreenRect rect, int scale, const ImageView& target);

int bytes_per_pixel(ScreenFormat format);

}
