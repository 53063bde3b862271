// A run of text on one line: decoding UTF-16, measuring, and drawing its
// glyphs blended into the target's pixels.
#pragma once

#include "platform/gdi/blit.h"
#include "platform/gdi/text/face.h"

#include <string_view>

namespace gdi::text {

// Calls fn(character, units) for each character of UTF-16 text; `units` is
// 2 for a surrogate pair, and a lone surrogate stands for itself.
template <typename Fn>
void for_each_character(std::u16string_view text, Fn&& fn)
{
  for (size_t i = 0; i < text.size();) {
    char32_t c = text[i];
    size_t units = 1;
    if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000) {
      c = 0x10000 + ((c - 0xd800) << 10) + (char32_t(text[i + 1]) - 0xdc00);
      units = 2;
    }
    fn(c, units);
    i += units;
  }
}

// How far a run reaches from its pen start: the sum of its advances, and
// the columns its ink covers (ink_left may be negative: a glyph reaching
// back past the start).
struct RunExtent {
  int64_t advance { 0 };
  int64_t ink_left { 0 };
  int64_t ink_right { 0 };
  // The columns that hold both the advances and the ink, from the pen start.
  int64_t box_left() const { return ink_left < 0 ? ink_left : 0; }
  int64_t box_width() const { return (ink_right > advance ? ink_right : advance) - box_left(); }
};

// Per-character advances given by the caller (ExtTextOutW's array, one
// entry a UTF-16 unit) or none.
RunExtent measure_run(Face& face, std::u16string_view text, const int* advances = nullptr);

// Pen position after the first `units` UTF-16 units.
int64_t advance_to(Face& face, std::u16string_view text, size_t units, const int* advances = nullptr);

struct RunPaint {
  int64_t x { 0 };        // pen start, surface coordinates
  int64_t baseline { 0 }; // surface coordinates
  uint32_t colour { 0 };  // XRGB
  IntRect limit;          // inside the surface; nothing outside it is written
};

// Draws the glyphs, blending each pixel with its coverage, within the
// limit and the target's clip.
void draw_run(const DrawTarget& target, Face& face, std::u16string_view text, const RunPaint& paint,
    const int* advances = nullptr);

// A solid rectangle in the paint's colour within the limit and the clip.
void fill_box(const DrawTarget& target, const Rect64& box, uint32_t xrgb, const IntRect& limit);

}
