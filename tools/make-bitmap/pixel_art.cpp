/*
 * Turns the text form of pixel art into palette indexes and packs these into a BMP file. The
 * parser goes through the text once: colour lines fill the palette and a table from symbol to
 * index, and rows are looked up in that table as they come, so the colours must precede the rows.
 * It stops at the first error and returns it with empty art. The encoder checks nothing itself and
 * relies on what the parser ensures: rows of equal width and, with a limit of 16 colours, indexes
 * that fit in 4 bits.
 */
#include "pixel_art.h"

#include "tools/little_endian.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

constexpr int LARGEST_SIDE = 4096;

std::string at_line(int line, const std::string& message)
{
  return "line " + std::to_string(line) + ": " + message;
}

// "colour S RRGGBB [comment]"; an error, or "" with the colour filled in.
std::string parse_colour(const std::string& line, PaletteColour& colour)
{
  // The caller has matched the 7 characters of "colour " already. Words after the second are not
  // read, which is what permits a comment.
  std::istringstream words(line.substr(7));
  std::string symbol, hex;
  words >> symbol >> hex;
  if (symbol.size() != 1 || std::isspace(static_cast<unsigned char>(symbol[0])))
    return "a colour needs a symbol of one character";
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return "a colour is six hexadecimal digits, RRGGBB";
  // Cannot throw, as the check above leaves exactly six hexadecimal digits. FF8000 gives red 255,
  // green 128 and blue 0.
  unsigned long value = std::stoul(hex, nullptr, 16);
  colour = { symbol[0], uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value) };
  return "";
}

}

ParsedArt parse_pixel_art(const std::string& text, size_t most_colours)
{
  ParsedArt parsed;
  PixelArt& art = parsed.art;
  // Indexed by the symbol's byte value; -1 marks a symbol without a colour.
  int symbol_index[256];
  std::fill(std::begin(symbol_index), std::end(symbol_index), -1);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Lines are split at the line feed alone, so the carriage return of a Windows text file would
    // otherwise count as a pixel.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // As a consequence, no row can begin with the symbol #.
    if (line.empty() || line[0] == '#')
      continue;
    if (line.rfind("colour ", 0) == 0) {
      if (art.height > 0)
        return { {}, at_line(number, "colours come before the rows") };
      PaletteColour colour {};
      if (std::string error = parse_colour(line, colour); !error.empty())
        return { {}, at_line(number, error) };
      if (symbol_index[static_cast<unsigned char>(colour.symbol)] >= 0)
        return { {}, at_line(number, std::string("the symbol ") + colour.symbol + " has a colour already") };
      if (art.palette.size() == most_colours)
        return { {}, at_line(number, "more than " + std::to_string(most_colours) + " colours") };
      symbol_index[static_cast<unsigned char>(colour.symbol)] = int(art.palette.size());
      art.palette.push_back(colour);
      continue;
    }
    // The first row sets the width for all; blank lines were skipped, so it is at least 1.
    if (art.height == 0)
      art.width = int(line.size());
    if (int(line.size()) != art.width)
      return { {}, at_line(number, "the row is " + std::to_string(line.size()) + " pixels wide, the first "
                       + std::to_string(art.width)) };
    // The height is tested before this row is counted, so 4096 rows pass and the next one is
    // refused.
    if (art.width > LARGEST_SIDE || art.height == LARGEST_SIDE)
      return { {}, at_line(number, "the image is larger than " + std::to_string(LARGEST_SIDE) + " pixels a side") };
    for (char symbol : line) {
      int index = symbol_index[static_cast<unsigned char>(symbol)];
      if (index < 0)
        return { {}, at_line(number, std::string("the symbol '") + symbol + "' has no colour") };
      art.pixels.push_back(uint8_t(index));
    }
    ++art.height;
  }
  if (art.height == 0)
    return { {}, "no rows of pixels" };
  return parsed;
}

std::vector<uint8_t> encode_bmp4(const PixelArt& art)
{
  constexpr uint32_t HEADERS = 14 + 40;
  constexpr uint32_t PALETTE_BYTES = 16 * 4;
  // Rows are padded to whole groups of 4 bytes: 9 pixels are 36 bits, (36 + 31) / 32 = 2 groups, 8
  // bytes.
  const uint32_t stride = ((uint32_t(art.width) * 4 + 31) / 32) * 4;
  const uint32_t image_bytes = stride * uint32_t(art.height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, HEADERS + PALETTE_BYTES + image_bytes);
  put32(out, 0);
  // The pixels start after 14 + 40 + 64 = 118 bytes.
  put32(out, HEADERS + PALETTE_BYTES);
  put32(out, 40);
  put32(out, uint32_t(art.width));
  put32(out, uint32_t(art.height));
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, 0);  // BI_RGB
  put32(out, image_bytes);
  put32(out, 2835); // 72 dots per inch
  put32(out, 2835);
  put32(out, 16); // colours used
  put32(out, 0);
  for (size_t i = 0; i < 16; ++i) {
    PaletteColour colour = i < art.palette.size() ? art.palette[i] : PaletteColour {};
    out.insert(out.end(), { colour.blue, colour.green, colour.red, 0 });
  }
  // The positive height in the header means that the bottom row comes first.
  for (int y = art.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < art.width; ++x) {
      uint8_t index = art.pixels[size_t(y) * size_t(art.width) + size_t(x)];
      // The left pixel of a pair takes the high half of the byte: indexes 3 and 10 give 0x3A.
      row[size_t(x) / 2] |= x % 2 == 0 ? uint8_t(index << 4) : index;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}
