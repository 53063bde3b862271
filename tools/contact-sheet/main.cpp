// Tiles screenshots side by side into one PNG, for looking at a session's
// frames at a glance.
#include "platform/device/image_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int GAP = 8;
constexpr uint8_t BACKGROUND = 0x30;

void print_usage(FILE* out)
{
  std::fprintf(out,
      "usage: contact-sheet [--columns N] OUTPUT.png IMAGE...\n"
      "Tiles the images (PNG or BMP) left to right, top to bottom, %d pixels apart,\n"
      "and writes them as one PNG. --columns sets the images per row (default 4).\n",
      GAP);
}

void blit(device::Image& sheet, const device::Image& image, int left, int top)
{
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&sheet.rgb[(size_t(top + y) * sheet.width + left) * 3], &image.rgb[size_t(y) * image.width * 3],
        size_t(image.width) * 3);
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
    columns = std::max(1, std::atoi(arguments[1].c_str()));
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.size() < 2) {
    print_usage(stderr);
    return 2;
  }
  std::vector<device::Image> images;
  int cellWidth = 0, cellHeight = 0;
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
  columns = std::min(columns, count);
  int rows = (count + columns - 1) / columns;
  device::Image sheet;
  sheet.width = GAP + columns * (cellWidth + GAP);
  sheet.height = GAP + rows * (cellHeight + GAP);
  sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, BACKGROUND);
  for (int i = 0; i < count; ++i)
    blit(sheet, images[size_t(i)], GAP + (i % columns) * (cellWidth + GAP), GAP + (i / columns) * (cellHeight + GAP));
  std::string error = device::write_png_file(sheet, arguments[0]);
  if (!error.empty()) {
    std::fprintf(stderr, "contact-sheet: %s: %s\n", arguments[0].c_str(), error.c_str());
    return 1;
  }
  return 0;
}
