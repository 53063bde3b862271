// One line of text drawn on a context's target: the background cell, the
// glyphs and the underline.
#pragma once

#include "platform/gdi/text/run.h"

namespace gdi::text {

struct LinePaint {
  const DrawTarget* target { nullptr };
  Face* face { nullptr };
  uint32_t text_colour { 0 };       // XRGB
  uint32_t background_colour { 0 }; // XRGB
  bool opaque { false };            // fill the cell behind the text
  bool underline_all { false };     // the font is underlined
  IntRect limit;                    // surface coordinates
};

struct LinePlace {
  int64_t pen_x { 0 };      // surface coordinates
  int64_t top { 0 };        // of the cell
  int64_t cell_left { 0 };
  int64_t cell_width { 0 };
  int64_t underlined { -1 }; // the unit whose letter is underlined, or -1
};

void paint_line(const LinePaint& paint, std::u16string_view text, const LinePlace& place, const int* advances = nullptr);

}
