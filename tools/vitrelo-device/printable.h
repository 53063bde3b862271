// Text from a script, made safe to show in a message on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace device_tool {

// `text` with control characters, backslashes and bytes that are not UTF-8
// written as escapes (\n, \t, \\, \xNN), cut after `max_characters`
// characters with "..." so that a huge line gives a short message.
std::string printable_excerpt(std::string_view text, size_t max_characters);

}
