// The shell's own bitmap font: capitals, digits and a little punctuation,
// 5 × 7 pixels in a 6 × 8 cell. Lower-case letters are drawn as capitals;
// characters it lacks are drawn as blanks.
#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;
constexpr int GLYPH_ADVANCE = 6;

// Rows top to bottom; bit 4 of each row is the leftmost pixel.
struct Glyph {
  uint8_t rows[GLYPH_HEIGHT];
};

const Glyph& glyph_for(char c);

// Width in pixels of the text at this scale, without the trailing gap.
int text_width(std::string_view text, int scale);

}
