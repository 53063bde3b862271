/*
 * Decodes an image in a Python child process and reads the result back through a pipe: a text line
 * with format, width and height, then the raw RGB bytes.
 */
#include "tests/support/pil_image.h"

#include <cstdio>

namespace testenv {

PilImage readWithPil(const std::filesystem::path& path)
{
  std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                        "sys.stdout.write('%s %d %d\\n' % ((im.format,) + im.size)); sys.stdout.flush(); "
                        "sys.stdout.buffer.write(im.convert('RGB').tobytes())\" '"
      + path.string() + "' 2>/dev/null";
  PilImage result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return result;
  char format[16] {};
  int width = 0, height = 0;
  if (std::fscanf(pipe, "%15s %d %d\n", format, &width, &height) == 3 && width > 0 && height > 0) {
    result.format = format;
    result.image.width = width;
    result.image.height = height;
    result.image.rgb.resize(size_t(width) * size_t(height) * 3);
    // A short read drops the pixels, so a partial image is not compared.
    if (std::fread(result.image.rgb.data(), 1, result.image.rgb.size(), pipe) != result.image.rgb.size())
      result.image = {};
  }
  // A non-zero exit discards the image too, while the format stays set.
  if (pclose(pipe) != 0)
    result.image = {};
  return result;
}

}
