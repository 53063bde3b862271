/*
 * Checks the text form of the registry in both directions. Some tests set values through the Win32
 * registry calls and compare system.reg with the expected lines, then read it back through a
 * separate FileStore. Others start from text and check what the calls or the parser make of it.
 * The fixture tests share the device folder that their base class sets up, while the plain tests
 * work on strings and trees in memory and touch no file.
 */
#include "registry_folder.h"

#include "platform/registry/file_store.h"
#include "platform/registry/format.h"
#include "platform/registry/text.h"

namespace {

using RegistryFile = RegistryFolder;
using registry::text::string_bytes;

// The list holds ints so that character literals and numbers can be mixed; the iterator
// constructor turns each one into a byte, where brace initialisation would reject the narrowing.
std::vector<uint8_t> bytes(std::initializer_list<int> list) { return std::vector<uint8_t>(list.begin(), list.end()); }

// One value in three forms: the name and type given to the API, the raw bytes stored, and the text
// expected in the file. The line has no newline at either end; the test adds them when it
// searches.
struct RoundTrip {
  const char16_t* name;
  DWORD type;
  std::vector<uint8_t> data;
  std::string line; // how the value appears in the file
};

// The quoted form is expected only where the bytes are whole UTF-16 units with a single zero at
// the very end. Missing terminators, odd sizes, inner zeros and empty data must fall back to
// hex(n), with n the type number, because quotes could not bring back the same bytes. A REG_DWORD
// that is not four bytes long falls back in the same way.
std::vector<RoundTrip> round_trips()
{
  std::vector<uint8_t> long_binary(40);
  // The product wraps at 256: index 36 gives fc and index 37 gives 259, stored as 03. Forty bytes
  // are enough to fold the line, with 22 bytes before the backslash and 18 after it.
  for (size_t i = 0; i < long_binary.size(); ++i)
    long_binary[i] = uint8_t(i * 7);
  return {
    { u"Horizontal", REG_DWORD, dword_bytes(10), "\"Horizontal\"=dword:0000000a" },
    { u"Button", REG_DWORD, dword_bytes(0xFFFFFFFF), "\"Button\"=dword:ffffffff" },
    { u"Plain", REG_SZ, string_bytes(u"2"), "\"Plain\"=\"2\"" },
    { u"Escapes", REG_SZ, string_bytes(u"C:\\dir \"q\"\n\tx\x01y\x7f"), "\"Escapes\"=\"C:\\\\dir \\\"q\\\"\\n\\tx\\x0001y\\x007f\"" },
    { u"Grüße", REG_SZ, string_bytes(u"€ 1 \U0001F50D"), "\"Grüße\"=\"€ 1 \U0001F50D\"" },
    { u"Lone", REG_SZ, string_bytes(u"a\xD800z"), "\"Lone\"=\"a\\xd800z\"" },
    { u"NoTerminator", REG_SZ, bytes({ 'a', 0, 'b', 0 }), "\"NoTerminator\"=hex(1):61,00,62,00" },
    { u"OddSize", REG_SZ, bytes({ 'a', 0, 0 }), "\"OddSize\"=hex(1):61,00,00" },
    { u"InnerZero", REG_SZ, bytes({ 'a', 0, 0, 0, 'b', 0, 0, 0 }), "\"InnerZero\"=hex(1):61,00,00,00,62,00,00,00" },
    { u"EmptySz", REG_SZ, {}, "\"EmptySz\"=hex(1):" },
    { u"Path", REG_EXPAND_SZ, string_bytes(u"%WINDIR%\\x"), "\"Path\"=str(2):\"%WINDIR%\\\\x\"" },
    { u"Multi", REG_MULTI_SZ, bytes({ 'a', 0, 0, 0, 0, 0 }), "\"Multi\"=hex(7):61,00,00,00,00,00" },
    { u"ShortDword", REG_DWORD, bytes({ 1, 2 }), "\"ShortDword\"=hex(4):01,02" },
    { u"Nothing", REG_NONE, {}, "\"Nothing\"=hex(0):" },
    { u"Blob", REG_BINARY, long_binary,
        "\"Blob\"=hex:00,07,0e,15,1c,23,2a,31,38,3f,46,4d,54,5b,62,69,70,77,7e,85,8c,93,\\\n"
        "  9a,a1,a8,af,b6,bd,c4,cb,d2,d9,e0,e7,ee,f5,fc,03,0a,11" },
    { u"Odd=\"name\"]", REG_DWORD, dword_bytes(1), "\"Odd=\\\"name\\\"]\"=dword:00000001" },
  };
}

TEST_F(RegistryFile, ValuesRoundTripThroughTheFileExactly)
{
  // The brackets test the key line's own syntax: the closing one must be written as \x005d, since
  // a bare one would end the path, while the opening one stays as it is.
  HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Round [Trip]");
  for (const RoundTrip& value : round_trips())
    ASSERT_EQ(RegSetValueExW(key, value.name, 0, value.type, value.data.data(), DWORD(value.data.size())), ERROR_SUCCESS);
  RegCloseKey(key);

  std::string text = file_text();
  // The comparison stops after the bracket and space, because the time that follows depends on
  // when the test runs.
  EXPECT_TRUE(text.starts_with("WINE REGISTRY Version 2\n" + std::string(registry::device_header_line)
      + "\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n[SOFTWARE\\\\Round [Trip\\x005d] "))
      << text;
  EXPECT_TRUE(text.ends_with("\n\n" + std::string(registry::closing_line) + "\n")) << text;
  // The newlines on both sides make the match cover a whole line, so extra text before or after
  // the value fails the test.
  for (const RoundTrip& value : round_trips())
    EXPECT_NE(text.find("\n" + value.line + "\n"), std::string::npos) << value.line << "\nin\n" << text;

  // Another process reading the file sees the same bytes and types.
  registry::FileStore reader(registry_file());
  // The path is spelled in another letter case than the one used to create the key, so the lookup
  // must ignore case.
  const registry::Key* read = reader.read().find({ u"software", u"ROUND [TRIP]" });
  ASSERT_NE(read, nullptr);
  // Looking up each expected name would not reveal a surplus value, so the count is compared
  // first.
  ASSERT_EQ(read->values().size(), round_trips().size());
  for (const RoundTrip& value : round_trips()) {
    const registry::Value* found = read->find_value(value.name);
    ASSERT_NE(found, nullptr) << value.line;
    EXPECT_EQ(found->type, value.type) << value.line;
    EXPECT_EQ(found->data, value.data) << value.line;
  }
}

TEST_F(RegistryFile, HandWrittenFileIsReadWithItsTypes)
{
  // The text has no device header line, so it needs no closing line either. It mixes line endings,
  // leaves the time off one key, puts spaces around a name and an equals sign, and folds a hex
  // value, all of which the reader must accept.
  write_file("WINE REGISTRY Version 2\n"
             ";; All keys relative to \\\\Machine\n"
             "\n"
             "#arch=win32\n"
             "\n"
             "[SOFTWARE\\\\Tamsford\\\\Vitrelo] 1700000000\n"
             "#time=1d9f0a1b2c3d4e5\n"
             "\"Border\"=dword:00000005\n"
             "\"Weight\"=\"2\"\n"
             "\"Button\"=dword:ffffffff\n"
             "\"Docking\"=hex:02,00,00,00\n"
             "\r\n"
             "[SOFTWARE\\\\Microsoft\\\\Shell\\\\Keys\\\\40C1]\r\n"
             "  @=str(2):\"\\\"\\\\Windows\\\\calc.exe\\\"\"\n"
             "\"ResetCmd\" = hex(1):41,00,\\\n"
             "    00,00\n"
             "; a comment\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, 0, &key), ERROR_SUCCESS);
  struct Expected {
    const char16_t* name;
    DWORD type;
    std::vector<uint8_t> data;
  };
  const Expected expected[] = {
    { u"Border", REG_DWORD, dword_bytes(5) },
    { u"Weight", REG_SZ, string_bytes(u"2") },
    { u"Button", REG_DWORD, dword_bytes(0xFFFFFFFF) },
    { u"Docking", REG_BINARY, dword_bytes(2) },
  };
  for (const Expected& value : expected) {
    // The size goes in as the buffer's capacity and comes back as the stored length, so each query
    // needs it set to 64 again.
    DWORD type = 0, size = 64;
    uint8_t data[64];
    ASSERT_EQ(RegQueryValueExW(key, value.name, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, value.type);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), value.data);
  }
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C1", 0, 0, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 64;
  uint8_t data[64];
  // A null value name asks for the key's default value, which the file writes as @.
  ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), string_bytes(u"\"\\Windows\\calc.exe\""));
  // The previous query left 40 here: 19 characters and a terminator at two bytes each.
  size = 64;
  ASSERT_EQ(RegQueryValueExW(key, u"ResetCmd", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), string_bytes(u"A"));
  RegCloseKey(key);
}

// An editor that rewrites the file in place can leave its size and times
// as they were; an open key still sees the new contents.
TEST_F(RegistryFile, FileRewrittenInPlaceIsSeenAtOnce)
{
  // Only the last digit changes between writes, so the file keeps its length. The expected numbers
  // must stay below 10 for the dword to keep its eight digits.
  const std::string start = "WINE REGISTRY Version 2\n[SOFTWARE\\\\Tamsford\\\\Vitrelo] 0\n";
  write_file(start + "\"Border\"=dword:00000005\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, 0, &key), ERROR_SUCCESS);
  for (DWORD expected : { 5u, 6u, 7u }) {
    write_file(start + "\"Border\"=dword:0000000" + std::to_string(expected) + "\n");
    DWORD value = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key, u"Border", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, expected);
  }
  RegCloseKey(key);
}

// Every cut of the device's file inside a line, and every cut that leaves
// a continued value without its continuation, makes it unparsable.
TEST(RegistryFormat, EveryTornFileIsRejected)
{
  registry::Tree tree;
  tree.create({ u"SOFTWARE", u"Tamsford", u"Vitrelo" }, 1700000000);
  registry::Key* key = tree.find({ u"SOFTWARE", u"Tamsford", u"Vitrelo" });
  key->set_value(u"Border", REG_DWORD, dword_bytes(1), 1700000000);
  // The ü takes two bytes in UTF-8, so one of the cuts falls in the middle of a character.
  key->set_value(u"Name", REG_SZ, string_bytes(u"Bütton"), 1700000000);
  // Sixty bytes do not fit on one line, which gives the cuts a continued value to break.
  key->set_value(u"Blob", REG_BINARY, std::vector<uint8_t>(60, 0x5A), 1700000000);
  std::string text = registry::write_registry(tree);
  // The whole text has to parse first, or the rejections below would prove nothing about the cuts.
  ASSERT_TRUE(registry::parse_registry(text).tree.has_value()) << text;
  // Until the device's header line is whole, the text holds no key and
  // reads as an empty file written by hand.
  const size_t header_end = text.find(std::string(registry::device_header_line) + "\n") + registry::device_header_line.size() + 1;
  for (size_t length = header_end; length < text.size(); ++length) {
    std::string_view torn(text.data(), length);
    bool inside_line = length == 0 || torn.back() != '\n';
    // The literal is a backslash and a newline: the line is complete, but the value it belongs to
    // is not.
    bool inside_value = torn.ends_with("\\\n");
    if (inside_line || inside_value) {
      EXPECT_FALSE(registry::parse_registry(torn).tree.has_value()) << "cut after " << length << " bytes:\n" << torn;
    }
  }
}

}

namespace {

// Each key keeps the time its own line gives, whatever order the keys come
// in; a key that only appears in a longer path takes that path's time.
TEST(RegistryFormat, KeysKeepTheTimesTheFileGivesThem)
{
  // The deepest key comes first, so A and B come into being with time 30. The later line for A
  // then sets 10, while B has no line of its own and must stay at 30 even when its child D arrives
  // with 40.
  registry::ParseResult result = registry::parse_registry("WINE REGISTRY Version 2\n"
                                                          "[A\\\\B\\\\C] 30\n"
                                                          "[A] 10\n"
                                                          "[A\\\\B\\\\D] 40\n"
                                                          "\"v\"=dword:00000001\n");
  ASSERT_TRUE(result.tree) << result.reason;
  const registry::Tree& tree = *result.tree;
  struct Stamp {
    registry::KeyPath path;
    int64_t time;
  };
  const Stamp stamps[] = { { { u"A" }, 10 }, { { u"A", u"B" }, 30 }, { { u"A", u"B", u"C" }, 30 },
    { { u"A", u"B", u"D" }, 40 } };
  for (const Stamp& stamp : stamps) {
    const registry::Key* key = tree.find(stamp.path);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->modified(), stamp.time) << stamp.path.size();
  }
  std::string written = registry::write_registry(tree);
  // The comparison is between two written texts, not with the input, whose key order and layout
  // the writer need not keep.
  EXPECT_EQ(registry::write_registry(*registry::parse_registry(written).tree), written);
}

}
