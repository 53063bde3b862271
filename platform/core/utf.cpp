/*
 * Converts between UTF-8 and UTF-16 one code point at a time, passing each through a char32_t that
 * the append functions encode in the other form. Malformed UTF-8 abandons the whole conversion,
 * while a lone UTF-16 surrogate is replaced and the conversion goes on.
 */
#include "platform/core/utf.h"

#include <cstdint>

namespace platform {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one sequence at `text[i]`, advancing i; none when malformed.
std::optional<char32_t> decode_one(std::string_view text, size_t& i)
{
  auto byte = [&](size_t at) { return uint8_t(text[at]); };
  uint8_t lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // fails instead of reading past it.
  if (i + size_t(length) > text.size())
    return std::nullopt;
  for (int k = 1; k < length; ++k) {
    uint8_t next = byte(i + size_t(k));
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (value < minimum || value > 0x10FFFF || is_surrogate(value))
    return std::nullopt;
  i += size_t(length);
  return value;
}


}

std::optional<std::u16string> utf8_to_utf16(std::string_view text)
{
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    std::optional<char32_t> c = decode_one(text, i);
    if (!c)
      return std::nullopt;
    append_utf16(out, *c);
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra increment below skips the
      // low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (is_surrogate(c)) {
      c = REPLACEMENT;
    }
    append_utf8(out, c);
  }
  return out;
}

void append_utf8(std::string& out, char32_t c)
{
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: the top bits, 3, go in the lead byte and the low six, 0x29, in the
    // next.
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

void append_utf16(std::u16string& out, char32_t c)
{
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    // The 20 bits left are split in tens: U+1F600 leaves 0xF600, so 0x3D and 0x200 give D83D DE00.
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}

}
