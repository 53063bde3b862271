// Image files on the host: the device's screen written as PNG or 24-bit BMP
// (screenshots), and PNG or BMP files read into plain RGB images (the
// home-screen background). A bad file gives a message, never a crash.
#pragma once

#include "platform/device/device.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace device {

// Rows top-down, three bytes a pixel (red, green, blue), no row padding.
struct Image {
  int width { 0 };
  int height { 0 };
  std::vector<uint8_t> rgb;
};

// An image, or the reason there is none (`error` empty means success).
struct ImageReadResult {
  Image image;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// Reads a PNG or a BMP (24- or 32-bit, either row order, or 8-bit with a
// palette); the kind is told by the file's first bytes, not its name.
ImageReadResult read_image_file(const std::filesystem::path& path);
ImageReadResult decode_image(const uint8_t* data, size_t size);

// The screen's pixels as RGB: 565 channels are widened by repeating their
// top bits, so white stays white.
Image image_from_framebuffer(const Framebuffer& framebuffer);

// Each writer returns an empty string on success, else what went wrong.
std::string write_png_file(const Image& image, const std::filesystem::path& path);
std::string write_bmp_file(const Image& image, const std::filesystem::path& path);
std::string write_png_file(const Framebuffer& framebuffer, const std::filesystem::path& path);
std::string write_bmp_file(const Framebuffer& framebuffer, const std::filesystem::path& path);
// Chooses the format by the extension, ".png" or ".bmp" in any case.
std::string write_image_file(const Framebuffer& framebuffer, const std::filesystem::path& path);

// The file's bytes as a BMP: 24 bits a pixel, bottom-up, rows padded to four.
std::vector<uint8_t> encode_bmp(const Image& image);

}
