// Conversions between the host's UTF-8 and the platform's UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// None when the text is not well-formed UTF-8 (overlong forms, surrogates
// and values past U+10FFFF included).
std::optional<std::u16string> utf8_to_utf16(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// One code point (at most U+10FFFF, not a surrogate) appended in each form.
void append_utf8(std::string& out, char32_t c);
void append_utf16(std::u16string& out, char32_t c);

}
