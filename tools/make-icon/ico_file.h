// The icon file format: a directory of images, each a device-independent
// bitmap of twice the icon's height (colour rows, then a one-bit mask).
#pragma once

#include "icon_art.h"

#include <cstdint>
#include <vector>

// Eight bits per pixel, the palette given for every image.
std::vector<uint8_t> encode_ico(const std::vector<IndexedImage>& images, const std::vector<Rgb>& palette);
