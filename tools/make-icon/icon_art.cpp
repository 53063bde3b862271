/*
 * Holds the icon's drawings as text and turns them into palette indexes with a transparency flag
 * for each pixel. The table of inks links the two results: a symbol's position in it is the
 * pixel's index, and the palette starts with the same table in the same order. A change to the
 * inks therefore reaches both, as long as images and palette are used together.
 */
#include "icon_art.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct Ink {
  char symbol;
  Rgb colour;
};

// '.' is transparent; every other symbol one colour of the palette's start.
const Ink INKS[] = {
  { 'K', { 0, 0, 0 } },       // outlines
  { 'D', { 64, 64, 72 } },    // shadow, bezel
  { 'G', { 128, 128, 140 } }, // the device's case
  { 'L', { 192, 192, 204 } }, // highlight
  { 'W', { 255, 255, 255 } }, // glare on the glass
  { 'S', { 176, 208, 176 } }, // the screen
  { 'T', { 32, 64, 128 } },   // text on the screen
  { 'C', { 200, 232, 255 } }, // the glass
  { 'B', { 40, 80, 200 } },   // buttons
  { 'N', { 112, 64, 24 } },   // handle, dark side
  { 'H', { 168, 104, 48 } },  // handle, lit side
  { 'Y', { 224, 176, 32 } },  // the lens's brass rim
};

// 32 strings of 32 symbols each; the conversion aborts on a row of another length or an unlisted
// symbol.
const char* const ART_32[] = {
  "......KKKKKKKKKKKKKKKK..........",
  ".....KGGGGGGGGGGGGGGGGK.........",
  "....KGLLLLLLLLLLLLLLLDGK........",
  "....KGLGGGGGGGGGGGGGGDGK........",
  "....KGLGDDDDDDDDDDDDGDGK........",
  "....KGLGDSSSKKKKKKSDGDGK........",
  "....KGLGDSKKYYYYYYKKGDGK........",
  "....KGLGDKKWWCCCCYYKKDGK........",
  "....KGLGDKWWCCCCCCYYKDGK........",
  "....KGLGKYYTTTTTTTTYYKGK........",
  "....KGLGKYTTTTTTTTTTYKGK........",
  "....KGLGKYCCCCCCCCCCYKGK........",
  "....KGLGKYCCCCCCCCCCYKGK........",
  "....KGLGKYCCCCCCCCCCYKGK........",
  "....KGLGKYYTTTTTTCCYYKGK........",
  "....KGLGDKYYTTTTTCYYKDGK........",
  "....KGLGDKKYYCCCCYYKKKGK........",
  "....KGLGDSKKYYYYYYKKNNKK........",
  "....KGLGDSSSKKKKKKSKHNNK........",
  "....KGLGDSTTTTTTTTSDKHNNK.......",
  "....KGLGDSSSSSSSSSSDGKHNNK......",
  "....KGLGDDDDDDDDDDDDGDKHNNK.....",
  "....KGLGGGGGGGGGGGGGGDGKHNNK....",
  "....KGLGGGGGDDDDGGGGGDGKKHNNK...",
  "....KGLGBBBGDLLDGBBBGDGK.KHNNK..",
  "....KGLGBBBGDLLDGBBBGDGK..KHNNK.",
  "....KGLGBBBGDLLDGBBBGDGK...KHNK.",
  "....KGLGGGGGDDDDGGGGGDGK....KK..",
  "....KGLGGGGGGGGGGGGGGDGK........",
  "....KGDDDDDDDDDDDDDDDDGK........",
  ".....KGGGGGGGGGGGGGGGGK.........",
  "......KKKKKKKKKKKKKKKK..........",
};

const char* const ART_16[] = {
  "..KKKKKKKKKK....",
  ".KGGGGGGGGGGK...",
  ".KLDKKYYKKDDK...",
  ".KLKYYCCYYKDK...",
  ".KLKYWCCCYKDK...",
  ".KLYTTTTTCYDK...",
  ".KLYCCCCCCYDK...",
  ".KLKYCCCCYKDK...",
  ".KLKYYCCYYKDK...",
  ".KLDKKYYKKHKK...",
  ".KLDDDDDDDKHK...",
  ".KLGGGGGGGGKHK..",
  ".KLGBBGGBBGDKHK.",
  ".KLGBBGGBBGDKKK.",
  ".KGGGGGGGGGGK...",
  "..KKKKKKKKKK....",
};

uint8_t ink_index(char symbol)
{
  for (size_t i = 0; i < std::size(INKS); ++i) {
    if (INKS[i].symbol == symbol)
      return uint8_t(i);
  }
  std::abort(); // a symbol without an ink is a mistake in the art
}

// The number of strings, deduced from the array, is also the width that every row must have, so
// the image is always square.
template <size_t Rows>
IndexedImage from_art(const char* const (&rows)[Rows])
{
  IndexedImage image;
  image.size = int(Rows);
  for (const char* row : rows) {
    if (std::strlen(row) != Rows)
      std::abort();
    for (char symbol : std::string_view(row)) {
      bool clear = symbol == '.';
      image.transparent.push_back(clear);
      // Transparent pixels get index 0, black, because Windows combines an icon's colours with the
      // screen by exclusive or where the mask is set, and black leaves the screen as it was.
      image.pixels.push_back(clear ? 0 : ink_index(symbol));
    }
  }
  return image;
}

}

std::vector<Rgb> icon_palette()
{
  std::vector<Rgb> palette;
  for (const Ink& ink : INKS)
    palette.push_back(ink.colour);
  // Six steps of 51 run from 0 to 255, with blue changing fastest. After the 12 inks, red 1, green
  // 2, blue 3 lands at 12 + 36 + 12 + 3 = 63 and is (51, 102, 153).
  for (int red = 0; red < 6; ++red)
    for (int green = 0; green < 6; ++green)
      for (int blue = 0; blue < 6; ++blue)
        palette.push_back({ uint8_t(red * 51), uint8_t(green * 51), uint8_t(blue * 51) });
  // 12 inks and 216 cube colours leave 28 places, so the greys run from 9 to 252 and stay within a
  // byte. Another ink takes one grey away and keeps the total at 256.
  for (int grey = 1; palette.size() < 256; ++grey)
    palette.push_back({ uint8_t(grey * 9), uint8_t(grey * 9), uint8_t(grey * 9) });
  return palette;
}

std::vector<IndexedImage> icon_images() { return { from_art(ART_32), from_art(ART_16) }; }
