// Tiles screenshots side by side into one PNG, for looking at a session's
// frames at a glance, each labelled with its file's name.
#include "platform/device/image_file.h"
#include "platform/gdi/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The gap is used between cells and as the border around the whole sheet.
constexpr int GAP = 8;
constexpr uint8_t BACKGROUND = 0x30;
constexpr int LABEL_EM = 12;
constexpr int LABEL_HEIGHT = 18; // the line under each image

void print_usage(FILE* out)
{
  std::fprintf(out,
      "usage: contact-sheet [--columns N] OUTPUT.png IMAGE...\n"
      "Tiles the images (PNG or BMP) left to right, top to bottom, %d pixels apart,\n"
      "each with its file's name (without the extension) under it, and writes them\n"
      "as one PNG. --columns sets the images per row (default 4).\n",
      GAP);
}

// Copies the image row by row, since the sheet's rows are longer than the image's. Both hold three
// bytes a pixel without padding, and nothing is clipped: the image must lie wholly inside the
// sheet.
void blit(device::Image& sheet, const device::Image& image, int left, int top)
{
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&sheet.rgb[(size_t(top + y) * sheet.width + left) * 3], &image.rgb[size_t(y) * image.width * 3],
        size_t(image.width) * 3);
}

// The text in white on the sheet, its cell's top at `top`, cut at `right`.
void draw_label(device::Image& sheet, gdi::text::Face& face, const std::string& text, int left, int top, int right)
{
  int pen = left, baseline = top + face.metrics().ascent;
  // Goes byte by byte, unsigned so that values above 127 do not turn negative.
  for (unsigned char character : text) {
    const gdi::text::Glyph& glyph = face.glyph(character);
    const uint8_t* coverage = face.coverage(glyph);
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x) {
        int sx = pen + glyph.left + x, sy = baseline - glyph.top + y;
        // Pixels outside the cell or the sheet are dropped one by one, so a long name ends at its
        // own image's edge, if need be in the middle of a letter.
        if (sx < left || sx >= right || sy < 0 || sy >= sheet.height)
          continue;
        uint8_t* pixel = &sheet.rgb[(size_t(sy) * sheet.width + size_t(sx)) * 3];
        int alpha = coverage[y * glyph.width + x];
        // Blends towards white by the glyph's coverage: a background of 48 under coverage 128
        // becomes (48 * 127 + 255 * 128) / 255 = 151.
        for (int channel = 0; channel < 3; ++channel)
          pixel[channel] = uint8_t((pixel[channel] * (255 - alpha) + 255 * alpha) / 255);
      }
    pen += glyph.advance;
  }
}

}

int main(int argc, char** argv)
{
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int columns = 4;
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    print_usage(stdout);
    return 0;
  }
  if (arguments.size() >= 2 && arguments[0] == "--columns") {
    // Text that is no number reads as 0 and is raised to 1, since the count is a divisor below.
    columns = std::max(1, std::atoi(arguments[1].c_str()));
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.size() < 2) {
    print_usage(stderr);
    return 2;
  }
  std::vector<device::Image> images;
  int cellWidth = 0, cellHeight = 0;
  // Every image is read before anything is drawn, because the largest width and the largest height
  // set the size of all cells. One unreadable file ends the run with no sheet written.
  for (size_t i = 1; i < arguments.size(); ++i) {
    device::ImageReadResult read = device::read_image_file(arguments[i]);
    if (!read) {
      std::fprintf(stderr, "contact-sheet: %s: %s\n", arguments[i].c_str(), read.error.c_str());
      return 1;
    }
    cellWidth = std::max(cellWidth, read.image.width);
    cellHeight = std::max(cellHeight, read.image.height);
    images.push_back(std::move(read.image));
  }
  int count = int(images.size());
  // Fewer images than columns make a narrower sheet. The argument check leaves at least one image,
  // so this stays above 0.
  columns = std::min(columns, count);
  // Rounds up: 5 images in 4 columns take 2 rows.
  int rows = (count + columns - 1) / columns;
  device::Image sheet;
  // With 4 columns of cells 240 wide this is 8 + 4 * 248 = 1000.
  sheet.width = GAP + columns * (cellWidth + GAP);
  sheet.height = GAP + rows * (cellHeight + LABEL_HEIGHT + GAP);
  sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, BACKGROUND);
  gdi::text::Face* face = gdi::text::face(LABEL_EM);
  if (!face) {
    std::fprintf(stderr, "contact-sheet: %s\n", gdi::text::font_problem().c_str());
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    // Image 5 of a sheet with 4 columns is in column 1 of row 1; with cells of 240 x 320 its
    // corner is at 8 + 248 = 256 across and 8 + 346 = 354 down.
    int left = GAP + (i % columns) * (cellWidth + GAP), top = GAP + (i / columns) * (cellHeight + LABEL_HEIGHT + GAP);
    blit(sheet, images[size_t(i)], left, top);
    // The images start at argument 1, after the output's name, hence the shift by one.
    std::string label = std::filesystem::path(arguments[size_t(i) + 1]).stem().string();
    draw_label(sheet, *face, label, left, top + cellHeight + (LABEL_HEIGHT - face->metrics().height) / 2, left + cellWidth);
  }
  std::string error = device::write_png_file(sheet, arguments[0]);
  if (!error.empty()) {
    std::fprintf(stderr, "contact-sheet: %s: %s\n", arguments[0].c_str(), error.c_str());
    return 1;
  }
  return 0;
}
