// make-bitmap SOURCE.txt OUTPUT.bmp: draws pixel art from a text file as a
// 16-colour bitmap.
#include "pixel_art.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

void print_usage(std::FILE* out)
{
  std::fprintf(out,
      "usage: make-bitmap SOURCE.txt OUTPUT.bmp\n"
      "Writes the pixel art of SOURCE.txt as a BMP file of 4 bits per pixel. In the\n"
      "source, \"colour SYMBOL RRGGBB\" lines give up to 16 palette colours in index\n"
      "order; every other line, but blank lines and lines starting with #, is a row\n"
      "of pixels, top first, one symbol a pixel. The build draws the menu bar's image\n"
      "strip with it.\n");
}

// Gives true only when every byte was written and the file closed without an error.
bool write_file(const char* path, const std::vector<uint8_t>& bytes)
{
  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::perror(path);
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close comes first in the condition so that it happens even after a short write; it also
  // flushes buffered bytes, so it can be the call that fails.
  if (std::fclose(file) != 0 || !written) {
    std::perror(path);
    // A partly written file is removed, so that a later step cannot take it for a finished one.
    std::remove(path);
    return false;
  }
  return true;
}

}

int main(int argc, char** argv)
{
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_usage(stdout);
    return 0;
  }
  // A leading dash is taken for an unknown option, not for a file's name.
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    print_usage(stderr);
    return 2;
  }
  std::ifstream source(argv[1], std::ios::binary);
  if (!source) {
    std::perror(argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << source.rdbuf();
  // 16 is the most that a pixel of 4 bits can index.
  ParsedArt parsed = parse_pixel_art(text.str(), 16);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "make-bitmap: %s: %s\n", argv[1], parsed.error.c_str());
    return 1;
  }
  return write_file(argv[2], encode_bmp4(parsed.art)) ? 0 : 1;
}
