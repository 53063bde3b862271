/*
 * Builds an icon file in memory from square images that share one palette. Each image is encoded
 * first, because the directory at the front must give every image's length and position before the
 * image data follow. The directory and the data keep the order of the input.
 */
#include "ico_file.h"

#include "tools/little_endian.h"

namespace {

constexpr size_t DIRECTORY_HEADER_SIZE = 6;
constexpr size_t DIRECTORY_ENTRY_SIZE = 16;
constexpr size_t BITMAP_HEADER_SIZE = 40;

// Rounds up to a multiple of 4, as bitmap rows must be: 5 gives 8, and 8 stays 8.
size_t padded(size_t bytes) { return (bytes + 3) & ~size_t(3); }

// Needs a palette of exactly 256 entries: the header's zero for colours used stands for all that 8
// bits can index, and the pixel rows are expected right after them.
std::vector<uint8_t> encode_image(const IndexedImage& image, const std::vector<Rgb>& palette)
{
  size_t side = size_t(image.size);
  size_t colour_row = padded(side), mask_row = padded((side + 7) / 8);
  std::vector<uint8_t> out;
  put32(out, BITMAP_HEADER_SIZE);
  put32(out, uint32_t(side));
  put32(out, uint32_t(side * 2)); // colour rows and mask rows together
  put16(out, 1);                  // planes
  put16(out, 8);                  // bits per pixel
  put32(out, 0);                  // uncompressed
  put32(out, uint32_t((colour_row + mask_row) * side));
  for (int unused = 0; unused < 4; ++unused)
    put32(out, 0); // resolution, colours used (all), colours important (all)
  for (const Rgb& colour : palette) {
    out.insert(out.end(), { colour.blue, colour.green, colour.red, 0 });
  }
  // Bottom row first. The test comes before the decrement, so the unsigned counter ends after row
  // 0 without wrapping into the loop.
  for (size_t y = side; y-- > 0;) {
    out.insert(out.end(), image.pixels.begin() + long(y * side), image.pixels.begin() + long((y + 1) * side));
    out.resize(out.size() + colour_row - side, 0);
  }
  for (size_t y = side; y-- > 0;) {
    std::vector<uint8_t> row(mask_row, 0);
    for (size_t x = 0; x < side; ++x) {
      // A set bit means transparent, with the leftmost pixel in the highest bit: pixel 10 sets
      // 0x20 in byte 1.
      if (image.transparent[y * side + x])
        row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}

std::vector<uint8_t> encode_ico(const std::vector<IndexedImage>& images, const std::vector<Rgb>& palette)
{
  std::vector<std::vector<uint8_t>> encoded;
  for (const IndexedImage& image : images)
    encoded.push_back(encode_image(image, palette));

  std::vector<uint8_t> out;
  put16(out, 0); // reserved
  put16(out, 1); // an icon, not a cursor
  put16(out, uint32_t(images.size()));
  // Counted from the start of the file: with two images the first begins at 6 + 2 * 16 = 38, the
  // second at 38 plus the first one's length.
  size_t offset = DIRECTORY_HEADER_SIZE + DIRECTORY_ENTRY_SIZE * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    // One byte holds each side; 256 would wrap to 0, which is how the format writes 256.
    out.push_back(uint8_t(images[i].size));
    out.push_back(uint8_t(images[i].size));
    out.push_back(0); // 256 colours or more
    out.push_back(0);
    put16(out, 1); // planes
    put16(out, 8); // bits per pixel
    put32(out, uint32_t(encoded[i].size()));
    put32(out, uint32_t(offset));
    offset += encoded[i].size();
  }
  for (const std::vector<uint8_t>& image : encoded)
    out.insert(out.end(), image.begin(), image.end());
  return out;
}
