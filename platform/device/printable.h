// Text from outside (a script, the registry, a folder), made safe to show in
// a message on a terminal or in the device log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace device {

enum class Backslashes { Escaped, Kept };

// `text` with control characters, backslashes and bytes that are not UTF-8
// written as escapes (\n, \t, \\, \xNN), cut after `max_characters`
// characters with "..." so that a huge line gives a short message. The log
// keeps backslashes (`Backslashes::Kept`), which its device paths are full
// of; a line break or a terminal's escape sequence is still escaped.
std::string printable_excerpt(std::string_view text, size_t max_characters, Backslashes backslashes = Backslashes::Escaped);

// How the device log shows a string from outside (a command line, a path):
// escaped, backslashes kept, cut at LOGGED_TEXT_LENGTH characters, so that
// it can neither forge a line of the log nor flood it.
inline constexpr size_t LOGGED_TEXT_LENGTH = 200;
std::string loggable(std::u16string_view text);
std::string loggable(std::string_view utf8);

}
