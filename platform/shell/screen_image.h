// The image given to the device as its home screen's background.
#pragma once

#include "platform/device/image_file.h"
#include "platform/shell/screen_picture.h"

#include <filesystem>

namespace shell {

// Reads the image; an error names the file and says why it is refused
// (unreadable, not an image, or not of the screen's size).
device::ImageReadResult read_screen_image(const std::filesystem::path& path, int screen_width, int screen_height);

PixelPicture picture_from_image(const device::Image& image);

}
