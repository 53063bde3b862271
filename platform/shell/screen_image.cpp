/*
 * Loads an image file, turns a failed read or a size unlike the screen's into an error naming the
 * path, and separately packs RGB bytes into 32-bit pixels.
 */
#include "platform/shell/screen_image.h"

namespace shell {

device::ImageReadResult read_screen_image(const std::filesystem::path& path, int screen_width, int screen_height)
{
  device::ImageReadResult read = device::read_image_file(path);
  if (!read) {
    read.error = "cannot read the screen image " + path.string() + ": " + read.error;
  } else if (read.image.width != screen_width || read.image.height != screen_height) {
    read.error = "the screen image " + path.string() + " is " + std::to_string(read.image.width) + "x"
        + std::to_string(read.image.height) + " pixels, the screen " + std::to_string(screen_width) + "x"
        + std::to_string(screen_height);
  }
  return read;
}

PixelPicture picture_from_image(const device::Image& image)
{
  PixelPicture picture { image.width, image.height, {} };
  picture.pixels.reserve(image.rgb.size() / 3);
  // Bytes 0x12, 0x34, 0x56 become 0x00123456. An incomplete triple at the end is left out: 7 bytes
  // give 2 pixels.
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    picture.pixels.push_back((uint32_t(image.rgb[i]) << 16) | (uint32_t(image.rgb[i + 1]) << 8) | image.rgb[i + 2]);
  return picture;
}

}
