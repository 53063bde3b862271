// Pixel art in a text file: "colour SYMBOL RRGGBB" lines give the palette in
// index order, every other line (but blank lines and "#" comments) is a row
// of pixels, top first, one symbol a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PaletteColour {
  char symbol;
  uint8_t red, green, blue;
};

struct PixelArt {
  int width { 0 };
  int height { 0 };
  std::vector<PaletteColour> palette;
  std::vector<uint8_t> pixels; // palette indexes, rows top first
};

// The art, or an error naming the line at fault.
struct ParsedArt {
  PixelArt art;
  std::string error;
};

ParsedArt parse_pixel_art(const std::string& text, size_t most_colours);

// A bottom-up BITMAPFILEHEADER + BITMAPINFOHEADER file of 4 bits per pixel,
// its palette filled to 16 colours with black.
std::vector<uint8_t> encode_bmp4(const PixelArt& art);
