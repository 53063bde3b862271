/*
 * Feeds randomly damaged registry text to the parser and checks both outcomes. A rejected text
 * must come with a line and a reason. An accepted one goes through writing, parsing and writing
 * again, and the two written texts must be equal. Everything happens in memory, starting each
 * round from the same sample.
 */
#include "registry_folder.h"

#include "platform/registry/format.h"
#include "platform/registry/text.h"

#include <random>

namespace {

// The sample gathers many forms in little text, so that a few edits can reach them: several escape
// styles, two-byte and four-byte UTF-8, a folded hex value, a default value and a negative time.
const std::string sample_file = "WINE REGISTRY Version 2\n"
                                ";; All keys relative to \\\\Machine\n"
                                "\n"
                                "#arch=win32\n"
                                "\n"
                                "[SOFTWARE\\\\Tamsford\\\\Vitrelo] 1700000000\n"
                                "\"Horizontal\"=dword:0000000a\n"
                                "\"Name\"=\"C:\\\\dir \\\"q\\\"\\n\\x0001 \xC3\xBC \xF0\x9F\x94\x8D\"\n"
                                "@=str(2):\"%WINDIR%\\\\x\"\n"
                                "\"Blob\"=hex:00,07,0e,15,1c,23,2a,31,38,3f,46,4d,54,5b,62,69,70,77,7e,85,8c,93,\\\n"
                                "  9a,a1,a8,af\n"
                                "\"Multi\"=hex(7):61,00,00,00,00,00\n"
                                "\n"
                                "[SOFTWARE\\\\Other [Key\\x005d] -5\n"
                                "\"\\101\\x7f\"=hex(4):01,02\n";

// Bytes that steer a mutation towards the parser's decisions.
const char interesting[] = { '\\', '"', '[', ']', '=', ',', ':', '(', ')', '\n', '\r', '\0', 'x', '0', '7', 'f', ' ', '@',
  char(0xC3), char(0xF0), char(0xFF) };

std::string mutate(const std::string& text, std::mt19937& random)
{
  std::string mutated = text;
  for (int edits = 1 + int(random() % 4); edits > 0; --edits) {
    // The position may equal the length, which allows insertion at the end and avoids a division
    // by zero on an empty string. Overwriting needs an existing byte, hence the checks in the
    // first two cases.
    size_t at = random() % (mutated.size() + 1);
    switch (random() % 5) {
    case 0: if (at < mutated.size()) mutated[at] = char(random()); break;
    case 1: if (at < mutated.size()) mutated[at] = interesting[random() % sizeof interesting]; break;
    case 2: mutated.insert(at, 1, interesting[random() % sizeof interesting]); break;
    // Removes one to eight bytes; erase stops at the end of the string if fewer remain.
    case 3: mutated.erase(at, 1 + random() % 8); break;
    case 4: mutated.resize(at); break;
    }
  }
  return mutated;
}

// A file that parses is written back in a form that parses to the same
// tree: otherwise the next save would leave a file the next start sets aside.
TEST(RegistryFormat, MutatedFilesParseOrFailAndWhatParsesWritesBackStably)
{
  ASSERT_TRUE(registry::parse_registry(sample_file).tree.has_value());
  // The fixed seed gives the same mutations on each run, so a failure can be repeated.
  std::mt19937 random(5);
  int parsed = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = mutate(sample_file, random);
    registry::ParseResult result = registry::parse_registry(text);
    if (!result.tree) {
      EXPECT_GT(result.line, 0) << text;
      EXPECT_FALSE(result.reason.empty()) << text;
      continue;
    }
    ++parsed;
    std::string written = registry::write_registry(*result.tree);
    registry::ParseResult again = registry::parse_registry(written);
    ASSERT_TRUE(again.tree.has_value()) << "from:\n" << text << "\nwritten:\n" << written << "\nline " << again.line << ": " << again.reason;
    // Comparing texts stands in for comparing trees, so it also covers the times and the order of
    // keys as written.
    ASSERT_EQ(registry::write_registry(*again.tree), written) << text;
  }
  // Keeps the second half of the test meaningful: at least one text in twenty must get as far as
  // being written back.
  EXPECT_GT(parsed, 1000);
}

}
