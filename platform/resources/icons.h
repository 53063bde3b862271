// Icons loaded from icon-group resources. An HICON holds one image of the
// group, decoded to 32-bit pixels so that whoever draws it needs no format
// knowledge.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

namespace resources {

struct IconImage {
  int width { 0 };
  int height { 0 };
  int bits_per_pixel { 0 };  // of the stored image
  std::vector<uint32_t> argb; // rows top-down, 0xAARRGGBB; alpha 0 where the mask is transparent
};

// The group's image whose size is nearest `size` pixels (most colours on a
// tie), shared like LoadIconW's; none when the group or its image is missing
// or malformed.
HICON load_icon(HINSTANCE module, LPCWSTR name, int size);

// The icon's image; null for a handle that names no icon.
const IconImage* icon_image(HICON icon);

}
