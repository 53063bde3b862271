/*
 * Converts strings between the UTF-16 held in memory, the escaped UTF-8 of the file and the bytes
 * of a string value. escape and unescape are counterparts: a lone surrogate, which UTF-8 cannot
 * carry, goes out as \xNNNN and comes back as the same unit, while a surrogate pair travels as one
 * four-byte sequence. Reading is strict: a malformed sequence or an unknown escape fails the whole
 * field instead of being replaced. string_bytes and terminated_string are the matching pair for
 * value data.
 */
#include "platform/registry/text.h"

#include "platform/core/utf.h"

#include <cstdint>
#include <cstdio>

namespace registry::text {
namespace {

using platform::append_utf16;
using platform::append_utf8;

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void append_hex_escape(std::string& out, char16_t unit)
{
  char buffer[8];
  // Four digits each time, because read_escape takes up to four: unit 1 followed by the letter b
  // is written \x0001b, where \x1b would read back as one unit.
  std::snprintf(buffer, sizeof buffer, "\\x%04x", unsigned(unit));
  out += buffer;
}

int hex_digit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances,
// or returns nullopt on a malformed, overlong or surrogate sequence.
std::optional<char32_t> decode_utf8(std::string_view in, size_t& pos)
{
  auto byte = [&](size_t i) { return uint8_t(in[i]); };
  uint8_t lead = byte(pos);
  // The leading bits give the length; 0 marks a continuation byte or an invalid lead.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > in.size())
    return std::nullopt;
  static constexpr uint8_t lead_mask[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
  static constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
  char32_t c = lead & lead_mask[length];
  for (int i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80)
      return std::nullopt;
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  // The smallest table rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
  // must reach. pos moves only after this test, so a failure leaves it unchanged.
  if (c < smallest[length] || c > 0x10FFFF || is_high_surrogate(c) || is_low_surrogate(c))
    return std::nullopt;
  pos += length;
  return c;
}

// The escapes known by name; \x and octal digits are handled apart.
char16_t named_escape(char c)
{
  switch (c) {
  case 'n': return u'\n';
  case 't': return u'\t';
  case 'r': return u'\r';
  case 'a': return u'\a';
  case 'b': return u'\b';
  case 'f': return u'\f';
  case 'v': return u'\v';
  case 'e': return u'\x1b';
  case '\\': return u'\\';
  case '"': return u'"';
  case '\'': return u'\'';
  case '[': return u'[';
  case ']': return u']';
  default: return 0;
  }
}

// Reads the escape after a backslash at `pos` (pointing past the backslash).
std::optional<char16_t> read_escape(std::string_view in, size_t& pos, std::string& error)
{
  if (pos >= in.size()) {
    error = "a backslash ends the line";
    return std::nullopt;
  }
  char c = in[pos];
  if (c == 'x') {
    unsigned value = 0;
    size_t digits = 0;
    for (++pos; digits < 4 && pos < in.size() && hex_digit(in[pos]) >= 0; ++digits, ++pos)
      value = value * 16 + unsigned(hex_digit(in[pos]));
    if (digits == 0) {
      error = "\\x without hexadecimal digits";
      return std::nullopt;
    }
    return char16_t(value);
  }
  if (c >= '0' && c <= '7') {
    // At most three octal digits: \101 is 1 * 64 + 0 * 8 + 1 = 65, the letter A.
    unsigned value = 0;
    for (size_t digits = 0; digits < 3 && pos < in.size() && in[pos] >= '0' && in[pos] <= '7'; ++digits, ++pos)
      value = value * 8 + unsigned(in[pos] - '0');
    return char16_t(value);
  }
  // 0 means no such name; a NUL has to be written in hexadecimal or octal, both handled above.
  if (char16_t named = named_escape(c)) {
    ++pos;
    return named;
  }
  error = std::string("unknown escape \\") + c;
  return std::nullopt;
}

}

std::string escape(std::u16string_view text, std::u16string_view also)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit == u'\\' || unit == u'"') {
      out += '\\';
      out += char(unit);
    } else if (unit == u'\n') {
      out += "\\n";
    } else if (unit == u'\t') {
      out += "\\t";
    } else if (unit < 0x20 || unit == 0x7F || also.find(unit) != std::u16string_view::npos) {
      append_hex_escape(out, unit);
    } else if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The index then skips the low
      // half.
      append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_hex_escape(out, unit);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::optional<Unescaped> unescape(std::string_view line, size_t start, char closing, std::string& error)
{
  Unescaped result;
  size_t pos = start;
  while (pos < line.size()) {
    char c = line[pos];
    // An escaped closing character never gets here, since read_escape consumes it after its
    // backslash.
    if (c == closing) {
      result.end = pos + 1;
      return result;
    }
    if (c == '\\') {
      ++pos;
      std::optional<char16_t> unit = read_escape(line, pos, error);
      if (!unit)
        return std::nullopt;
      // Added as a raw unit, so two escapes in a row can form a surrogate pair.
      result.text += *unit;
      continue;
    }
    std::optional<char32_t> code_point = decode_utf8(line, pos);
    if (!code_point) {
      error = "text that is not UTF-8";
      return std::nullopt;
    }
    append_utf16(result.text, *code_point);
  }
  error = std::string("missing closing ") + closing;
  return std::nullopt;
}

std::vector<uint8_t> string_bytes(std::u16string_view text)
{
  std::vector<uint8_t> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t unit : text) {
    bytes.push_back(uint8_t(unit & 0xFF));
    bytes.push_back(uint8_t(unit >> 8));
  }
  bytes.insert(bytes.end(), { 0, 0 });
  return bytes;
}

std::optional<std::u16string> terminated_string(const std::vector<uint8_t>& data)
{
  if (data.size() < 2 || data.size() % 2 != 0)
    return std::nullopt;
  std::u16string text;
  text.reserve(data.size() / 2 - 1);
  for (size_t i = 0; i < data.size(); i += 2) {
    char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
    bool last = i + 2 == data.size();
    // True for a zero unit before the end or a nonzero one at the end. 41 00 00 00 gives "A", 00
    // 00 an empty string, and 41 00 nullopt.
    if ((unit == 0) != last)
      return std::nullopt;
    if (!last)
      text += unit;
  }
  return text;
}

}
