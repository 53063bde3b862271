// The program's icon as pixel art: a handheld device with a magnifying glass
// over its screen, drawn once at 32 x 32 and once at 16 x 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
  uint8_t red, green, blue;
};

// Rows top-down; each pixel an index into the palette, or transparent.
struct IndexedImage {
  int size { 0 };
  std::vector<uint8_t> pixels;
  std::vector<bool> transparent;
};

// 256 colours: the art's own colours first (black at 0), then a colour cube
// and a grey ramp that fill the rest.
std::vector<Rgb> icon_palette();
// The images, largest first.
std::vector<IndexedImage> icon_images();
