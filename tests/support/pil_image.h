// Reads an image with Python's imaging library, a decoder independent of
// the device's own.
#pragma once

#include "platform/device/image_file.h"

#include <filesystem>
#include <string>

namespace testenv {

// The image as 8-bit RGB rows, with the format PIL saw ("BMP", "PNG"); an
// empty image when PIL could not read it.
struct PilImage {
  std::string format;
  device::Image image;
};
PilImage readWithPil(const std::filesystem::path& path);

}
