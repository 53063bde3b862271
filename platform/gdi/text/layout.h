// DrawTextW's formatting: `&` prefixes, lines at line feeds, and lines
// broken between words to fit a width. The buffers are kept between calls,
// so a steady loop of the same texts allocates nothing.
#pragma once

#include "platform/gdi/text/run.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gdi::text {

struct LaidLine {
  size_t begin { 0 }; // in the shown text
  size_t end { 0 };
  RunExtent extent;
  int64_t underlined { -1 }; // unit of the shown text whose letter is underlined, or -1
};

struct LayoutRules {
  bool prefixes { true };    // `&` underlines the next letter, `&&` is one `&`
  bool single_line { false };
  bool word_break { false };
  int64_t width { 0 };       // for word breaking
};

class Layout {
public:
  void lay_out(Face& face, std::u16string_view text, const LayoutRules& rules);

  const std::vector<LaidLine>& lines() const { return m_lines; }
  std::u16string_view text_of(const LaidLine& line) const
  {
    return std::u16string_view(m_shown).substr(line.begin, line.end - line.begin);
  }
  // The widest line's box.
  int64_t width() const;

private:
  void take_prefixes(std::u16string_view text, bool prefixes);
  void add_line(Face& face, size_t begin, size_t end);
  void break_words(Face& face, size_t begin, size_t end, int64_t width);

  std::u16string m_shown;      // the text less its prefix marks
  std::vector<uint8_t> m_mark; // 1 under each letter that followed a prefix
  std::vector<LaidLine> m_lines;
};

}
