// make-icon FILE: writes the program's icon file.
#include "ico_file.h"

#include <cstdio>
#include <cstring>

namespace {

void print_usage(std::FILE* out)
{
  std::fprintf(out,
      "usage: make-icon FILE.ico\n"
      "Writes the program's icon (a handheld with a magnifying glass over its screen,\n"
      "32 x 32 and 16 x 16, 256 colours) as an .ico file; the build runs it for the\n"
      "resource compiler.\n");
}

}

int main(int argc, char** argv)
{
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_usage(stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    print_usage(stderr);
    return 2;
  }
  // The whole file is built in memory before the output is opened, so an abort over a mistake in
  // the art leaves an existing icon untouched.
  std::vector<uint8_t> bytes = encode_ico(icon_images(), icon_palette());
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes the last bytes and can fail too, so its result counts as much as the write's.
  // On either failure the incomplete file is removed.
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
