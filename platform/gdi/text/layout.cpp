#include "platform/gdi/text/layout.h"

#include <algorithm>

namespace gdi::text {
namespace {

bool is_break(char16_t c) { return c == u'\r' || c == u'\n'; }
bool is_space(char16_t c) { return c == u' '; }

// The end of the paragraph starting at `from` and where the next starts
// (after a CR, an LF or a CR LF).
size_t paragraph_end(std::u16string_view text, size_t from, size_t* next)
{
  size_t end = from;
  while (end < text.size() && !is_break(text[end]))
    ++end;
  *next = end;
  if (end < text.size())
    *next = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  return end;
}

}

void Layout::take_prefixes(std::u16string_view text, bool prefixes)
{
  m_shown.clear();
  m_mark.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    bool marked = false;
    if (prefixes && text[i] == u'&' && i + 1 < text.size() && !is_break(text[i + 1])) {
      ++i;
      marked = text[i] != u'&';
    }
    m_shown.push_back(text[i]);
    m_mark.push_back(marked ? 1 : 0);
  }
}

// A line of the shown text; its last prefixed letter is the one underlined,
// as on the platform.
void Layout::add_line(Face& face, size_t begin, size_t end)
{
  LaidLine line;
  line.begin = begin;
  line.end = end;
  line.extent = measure_run(face, std::u16string_view(m_shown).substr(begin, end - begin));
  for (size_t i = end; i > begin; --i)
    if (m_mark[i - 1]) {
      line.underlined = int64_t(i - 1);
      break;
    }
  m_lines.push_back(line);
}

// Greedy breaking at spaces: a line takes words while its box fits the
// width; the spaces where it breaks belong to no line. A word wider than
// the width stands alone on its line, unbroken.
void Layout::break_words(Face& face, size_t begin, size_t end, int64_t width)
{
  std::u16string_view shown(m_shown);
  size_t line_start = begin;
  size_t line_end = begin; // after the last word taken
  size_t at = begin;
  while (at < end) {
    size_t word = at;
    while (word < end && is_space(shown[word]))
      ++word;
    if (word == end)
      break; // spaces at the paragraph's end belong to no line
    size_t word_end = word;
    while (word_end < end && !is_space(shown[word_end]))
      ++word_end;
    bool fits = measure_run(face, shown.substr(line_start, word_end - line_start)).box_width() <= width;
    if (!fits && line_end > line_start) {
      add_line(face, line_start, line_end);
      line_start = line_end = word;
      at = word;
      continue;
    }
    line_end = at = word_end;
  }
  add_line(face, line_start, std::max(line_end, line_start));
}

void Layout::lay_out(Face& face, std::u16string_view text, const LayoutRules& rules)
{
  take_prefixes(text, rules.prefixes);
  m_lines.clear();
  if (rules.single_line) {
    add_line(face, 0, m_shown.size());
    return;
  }
  std::u16string_view shown(m_shown);
  size_t from = 0;
  do {
    size_t next = 0;
    size_t end = paragraph_end(shown, from, &next);
    if (rules.word_break)
      break_words(face, from, end, rules.width);
    else
      add_line(face, from, end);
    from = next;
  } while (from < shown.size());
}

int64_t Layout::width() const
{
  int64_t widest = 0;
  for (const LaidLine& line : m_lines)
    widest = std::max(widest, line.extent.box_width());
  return widest;
}

}
