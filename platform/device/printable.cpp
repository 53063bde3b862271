/*
 * Copies text character by character, writing as an escape whatever could disturb a terminal or a
 * log line. Bytes from 0x80 up must first pass a strict UTF-8 check, and a byte that fails is
 * escaped alone. The loggable forms are the same walk with a fixed limit and backslashes kept,
 * UTF-16 being converted to UTF-8 first.
 */
#include "platform/device/printable.h"

#include "platform/core/utf.h"

#include <cstdint>
#include <cstdio>

namespace device {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` that
// encodes a printable character (not a C1 control, surrogate or overlong
// form), or 0.
size_t printable_sequence(std::string_view text)
{
  uint8_t lead = uint8_t(text[0]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length)
    return 0;
  // The shift keeps just the lead byte's payload: for three bytes the mask is 0x0F, so E2 82 AC
  // gives 2, then 0x82, then 0x20AC.
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = uint8_t(text[i]);
    if ((next & 0xC0) != 0x80)
      return 0;
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by length. Two-byte forms start at 0xA0 rather than 0x80, which turns away the C1
  // controls along with the overlong forms.
  constexpr char32_t SMALLEST[] = { 0, 0, 0xA0, 0x800, 0x10000 };
  bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  return c < SMALLEST[length] || surrogate || c > 0x10FFFF ? 0 : length;
}

void append_escape(std::string& out, uint8_t byte)
{
  switch (byte) {
  case '\n': out += "\\n"; return;
  case '\t': out += "\\t"; return;
  case '\r': out += "\\r"; return;
  case '\\': out += "\\\\"; return;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  out += hex;
}

}

std::string printable_excerpt(std::string_view text, size_t max_characters, Backslashes backslashes)
{
  std::string out;
  size_t characters = 0;
  while (!text.empty()) {
    // Tested only while text remains, so a text of exactly the limit gets no dots.
    if (characters == max_characters)
      return out + "...";
    uint8_t byte = uint8_t(text[0]);
    size_t length = byte >= 0x80 ? printable_sequence(text) : 1;
    bool escaped_backslash = byte == '\\' && backslashes == Backslashes::Escaped;
    if (length == 0 || byte < 0x20 || byte == 0x7F || escaped_backslash) {
      append_escape(out, byte);
      // Drops one byte even from a broken longer sequence, so decoding picks up again at the very
      // next byte.
      length = 1;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
    ++characters;
  }
  return out;
}

std::string loggable(std::string_view utf8) { return printable_excerpt(utf8, LOGGED_TEXT_LENGTH, Backslashes::Kept); }

std::string loggable(std::u16string_view text) { return loggable(platform::utf16_to_utf8(text)); }

}
