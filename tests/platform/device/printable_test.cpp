// Script text shown in messages: escaped, and cut when long.
#include "platform/device/printable.h"

#include <gtest/gtest.h>

namespace {

using device::printable_excerpt;

struct Excerpt {
  std::string text;
  size_t max_characters;
  std::string shown;
};

TEST(PrintableExcerpt, EscapesWhatATerminalWouldActOnAndCutsLongText)
{
  const Excerpt cases[] = {
    { "jump 3", 80, "jump 3" },
    { "type \x1B[2J\a", 80, "type \\x1B[2J\\x07" },
    { "a\tb\r\n\\", 80, "a\\tb\\r\\n\\\\" },
    { "\x7F", 80, "\\x7F" },
    { "caf\xC3\xA9 \xF0\x9F\x98\x80", 80, "caf\xC3\xA9 \xF0\x9F\x98\x80" }, // UTF-8 kept
    { "\xC3", 80, "\\xC3" },                                               // cut short
    { "\xC2\x9B" "31m", 80, "\\xC2\\x9B31m" },                             // a C1 control
    { "\xC0\xAF", 80, "\\xC0\\xAF" },                                      // overlong
    { "\xED\xA0\x80", 80, "\\xED\\xA0\\x80" },                             // a surrogate
    { "\xF4\x90\x80\x80", 80, "\\xF4\\x90\\x80\\x80" },                    // past U+10FFFF
    { "abcdef", 3, "abc..." },
    { "abc", 3, "abc" },
    { "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9..." }, // cut between characters
  };
  for (const Excerpt& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(printable_excerpt(c.text, c.max_characters), c.shown);
  }
}

}
