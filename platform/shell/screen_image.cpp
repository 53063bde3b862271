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

Canvas canvas_from_image(const device::Image& image)
{
  Canvas canvas(image.width, image.height, 0);
  const uint8_t* rgb = image.rgb.data();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x, rgb += 3)
      canvas.set_pixel(x, y, (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2]);
  }
  return canvas;
}

}
