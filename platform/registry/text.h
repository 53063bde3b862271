// Text helpers of the registry file: UTF-16 strings written as escaped UTF-8
// between delimiters, and read back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry::text {

// Escapes `text` for a quoted field: backslash, quote, \n and \t by name,
// other control characters, lone surrogates and every character of `also`
// as \xNNNN; everything else as UTF-8.
std::string escape(std::u16string_view text, std::u16string_view also = {});

struct Unescaped {
  std::u16string text;
  size_t end { 0 }; // index just past the closing delimiter
};

// Reads an escaped field from `line` starting at `start`, up to the first
// unescaped `closing` character. On failure returns nullopt and says why.
std::optional<Unescaped> unescape(std::string_view line, size_t start, char closing, std::string& error);

// The bytes of a string value: the UTF-16 code units, little-endian, and a terminator.
std::vector<uint8_t> string_bytes(std::u16string_view text);
// The string that `data` holds when it is exactly one terminated UTF-16
// string (an even size, a final zero unit and no other zero unit).
std::optional<std::u16string> terminated_string(const std::vector<uint8_t>& data);

}
