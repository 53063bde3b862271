/*
 * Checks the reader of text pixel art and the writer of 4-bit bitmaps. Source text goes through
 * parse_pixel_art, which gives either an error naming a line or the art, and encode_bmp4 turns
 * that art into the bytes of a BMP file.
 */
#include "tools/make-bitmap/pixel_art.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelArt, BadSourcesNameTheLineAtFault)
{
  const std::pair<std::string, std::string> cases[] = {
    { "colour . C0C0C0\n..x\n", "line 2: the symbol 'x' has no colour" },
    { "colour . C0C0C\n", "line 1: a colour is six hexadecimal digits, RRGGBB" },
    { "colour .. C0C0C0\n", "line 1: a colour needs a symbol of one character" },
    { "colour . 000000\ncolour . 111111\n", "line 2: the symbol . has a colour already" },
    { "colour . 000000\n..\n...\n", "line 3: the row is 3 pixels wide, the first 2" },
    { "colour . 000000\n.\ncolour x 000000\n", "line 3: colours come before the rows" },
    { "colour A 000000\ncolour B 000000\ncolour C 000000\n", "line 3: more than 2 colours" },
    { "# nothing\ncolour . 000000\n\n", "no rows of pixels" },
  };
  // The second argument is the limit on colours; two makes the third colour of one case fail.
  for (const auto& [source, error] : cases)
    EXPECT_EQ(parse_pixel_art(source, 2).error, error) << source;
}

// Three pixels a row need two bytes, padded to four; rows go bottom-up, the
// left pixel of a pair in the high half of its byte.
TEST(PixelArt, EncodesFourBitRowsBottomUpAndPadded)
{
  ParsedArt parsed = parse_pixel_art("# art\ncolour a 102030\ncolour b FFEEDD\r\nabb\nbaa\n", 16);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.art.width, 3);
  EXPECT_EQ(parsed.art.height, 2);
  std::vector<uint8_t> bmp = encode_bmp4(parsed.art);
  ASSERT_EQ(bmp.size(), 14u + 40 + 64 + 2 * 4);
  EXPECT_EQ(bmp[0], 'B');
  // The file is 14 + 40 + 64 + 8 = 126 bytes, so the size fits its lowest byte.
  EXPECT_EQ(bmp[2], uint8_t(bmp.size())) << "file size";
  EXPECT_EQ(bmp[10], 14 + 40 + 64) << "pixels' offset";
  EXPECT_EQ(bmp[28], 4) << "bits per pixel";
  // Palette entries are stored blue, green, red, zero; the unused third is all zero.
  const std::vector<uint8_t> palette_start = { 0x30, 0x20, 0x10, 0, 0xDD, 0xEE, 0xFF, 0, 0, 0, 0, 0 };
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 66), palette_start);
  // With a = 0 and b = 1, the lower row baa becomes 10 00 and abb becomes 01 10.
  const std::vector<uint8_t> rows = { 0x10, 0x00, 0, 0, 0x01, 0x10, 0, 0 };
  EXPECT_EQ(std::vector<uint8_t>(bmp.end() - 8, bmp.end()), rows);
}

}
