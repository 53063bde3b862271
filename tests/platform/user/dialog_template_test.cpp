// Dialog templates as the resource compiler writes them, and damaged ones.
#include "platform/user/dialog_template.h"

#include "platform/resources/resource_file.h"
#include "tests/support/rc_compiler.h"

#include <gtest/gtest.h>

namespace {

using user::DialogTemplate;

// The first dialog resource of a compiled script.
std::vector<uint8_t> dialogBytes(const std::string& script)
{
  std::vector<unsigned char> res = testenv::compileResources(script);
  resources::ResourceDirectory directory = resources::ResourceDirectory::parse(res.data(), res.size());
  // Type 5 is RT_DIALOG. The bytes are copied out because res and directory both end with this
  // function.
  for (const resources::ResourceEntry& entry : directory.entries())
    if (entry.type.ordinal == 5)
      return std::vector<uint8_t>(entry.data, entry.data + entry.size);
  // ADD_FAILURE records the failure and goes on, which a function that returns a value needs; the
  // fatal form only works in void functions.
  ADD_FAILURE() << "no dialog in the script";
  return {};
}

DialogTemplate parsed(const std::vector<uint8_t>& bytes)
{
  std::optional<DialogTemplate> result = user::parse_dialog_template(bytes.data(), bytes.size());
  // EXPECT rather than ASSERT for the same reason. After a failure the caller gets an empty
  // template instead of reading an empty optional.
  EXPECT_TRUE(result);
  return result.value_or(DialogTemplate {});
}

// Three tests share this script. It mixes a title by number, a title with a line break, two
// shorthand controls and a class that is not predefined. In the raw string \n stays two
// characters, and the resource compiler makes the line break of them.
const char* const PLAIN = R"(
103 DIALOG 0, 0, 140, 146
STYLE 0x80C00040
EXSTYLE 0x80000000
CAPTION "About Vitrelo"
FONT 8, "System"
BEGIN
    CONTROL 101, -1, "STATIC", 0x50000003, 53, 54, 20, 20
    CONTROL "Line one\nLine two", -1, "STATIC", 0x50020081, 16, 25, 102, 28
    PUSHBUTTON "&Go", 7, 1, 2, 30, 12
    EDITTEXT 8, 3, 4, 50, 12
    CONTROL "Named", 9, "TestWindow", 0x50010000, 5, 6, 7, 8
END
)";

TEST(DialogTemplate, ReadsWhatTheResourceCompilerWrites)
{
  DialogTemplate dialog = parsed(dialogBytes(PLAIN));
  EXPECT_FALSE(dialog.extended);
  EXPECT_EQ(dialog.style, 0x80C00040u);
  EXPECT_EQ(dialog.ex_style, 0x80000000u);
  EXPECT_EQ(dialog.cx, 140);
  EXPECT_EQ(dialog.cy, 146);
  EXPECT_EQ(dialog.title, u"About Vitrelo");
  EXPECT_TRUE(dialog.has_font);
  EXPECT_EQ(dialog.point_size, 8);
  EXPECT_EQ(dialog.font_face, u"System");
  EXPECT_TRUE(dialog.menu.empty());
  EXPECT_TRUE(dialog.class_name.empty());
  // Fatal, because the loop below uses the index of each item on the five expected rows too.
  ASSERT_EQ(dialog.items.size(), 5u);

  struct Expected {
    std::u16string class_name;
    // A title is either a number or a text: the first row has 101 with an empty text, the others a
    // text and no number.
    std::optional<uint16_t> title_ordinal;
    std::u16string title;
    DWORD id;
    short x, y, cx, cy;
  };
  // The plain format stores identifiers in 16 bits, so -1 in the script reads back as 0xFFFF.
  // PUSHBUTTON and EDITTEXT come back under the class names BUTTON and EDIT.
  const Expected expected[] = {
    { u"STATIC", 101, u"", 0xFFFF, 53, 54, 20, 20 },
    { u"STATIC", {}, u"Line one\nLine two", 0xFFFF, 16, 25, 102, 28 },
    { u"BUTTON", {}, u"&Go", 7, 1, 2, 30, 12 },
    { u"EDIT", {}, u"", 8, 3, 4, 50, 12 },
    { u"TestWindow", {}, u"Named", 9, 5, 6, 7, 8 },
  };
  for (size_t i = 0; i < dialog.items.size(); ++i) {
    const user::DialogItem& item = dialog.items[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(user::item_class_name(item.class_name), expected[i].class_name);
    EXPECT_EQ(item.title.ordinal, expected[i].title_ordinal);
    EXPECT_EQ(item.title.text, expected[i].title);
    EXPECT_EQ(item.id, expected[i].id);
    EXPECT_EQ(item.x, expected[i].x);
    EXPECT_EQ(item.y, expected[i].y);
    EXPECT_EQ(item.cx, expected[i].cx);
    EXPECT_EQ(item.cy, expected[i].cy);
    EXPECT_TRUE(item.creation_data.empty());
  }
  EXPECT_EQ(dialog.items[0].style, 0x50000003u);
  EXPECT_EQ(dialog.items[1].style, 0x50020081u);
}

TEST(DialogTemplate, ExtendedTemplatesWithClassAndMenu)
{
  DialogTemplate dialog = parsed(dialogBytes(R"(
5 DIALOGEX 10, 20, 100, 50
STYLE 0x40C00040
CLASS "MyDialogClass"
CAPTION "Extended"
FONT 9, "System", 700, 1
BEGIN
    CONTROL "Check", 70000, "BUTTON", 0x50010003, 1, 2, 3, 4, 0x200
END
)"));
  EXPECT_TRUE(dialog.extended);
  EXPECT_EQ(dialog.style, 0x40C00040u);
  EXPECT_EQ(dialog.x, 10);
  EXPECT_EQ(dialog.y, 20);
  EXPECT_EQ(dialog.class_name.text, u"MyDialogClass");
  EXPECT_EQ(dialog.title, u"Extended");
  EXPECT_EQ(dialog.point_size, 9);
  // Weight and italic are stored only in the extended format; a plain template has just the size
  // and the face.
  EXPECT_EQ(dialog.font_weight, 700);
  EXPECT_EQ(dialog.font_italic, 1);
  EXPECT_EQ(dialog.font_face, u"System");
  ASSERT_EQ(dialog.items.size(), 1u);
  // Cut to 16 bits, 70000 would read back as 4464.
  EXPECT_EQ(dialog.items[0].id, 70000u); // extended items have 32-bit identifiers
  EXPECT_EQ(dialog.items[0].ex_style, 0x200u);
  EXPECT_EQ(user::item_class_name(dialog.items[0].class_name), u"BUTTON");
}

// Creation data and menus cannot be written in a script for this compiler:
// a template built here with a menu by number and two items, the first
// carrying three bytes, shows that the item after it starts on the next
// four-byte boundary.
TEST(DialogTemplate, CreationDataAndAlignment)
{
  std::vector<uint8_t> bytes;
  // Low byte first, as templates are stored; dword below likewise writes its low word first.
  auto word = [&](uint16_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
  };
  auto dword = [&](uint32_t value) {
    word(uint16_t(value));
    word(uint16_t(value >> 16));
  };
  // Pads first, then writes one item: style, extended style, four coordinates, identifier, class,
  // title, and the length and bytes of the creation data. The filler 0xAA is not zero, so a parser
  // that took padding for data would read wrong values.
  auto item = [&](uint16_t id, std::vector<uint8_t> data) {
    while (bytes.size() % 4)
      bytes.push_back(0xAA);
    dword(0x50000000);
    dword(0);
    for (int i = 0; i < 4; ++i)
      word(uint16_t(i));
    word(id);
    // 0xFFFF announces a class given by number, and 0x82 is the predefined static control.
    word(0xFFFF);
    word(0x82);
    word(u'x');
    word(0);
    word(uint16_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
  };
  // This style lacks DS_SETFONT (0x40), so no font fields may follow the title.
  dword(0x80000000);
  dword(0);
  // The item count, which has to agree with the number of item() calls below.
  word(2);
  for (int i = 0; i < 4; ++i)
    word(10);
  word(0xFFFF); // menu 102
  word(102);
  word(0); // class
  word(0); // title
  // The header ends at byte 26, so this item starts at 28. Its fixed fields, class, title and
  // length word reach byte 56, and three data bytes bring it to 59. The next item therefore starts
  // at 60, after one byte of filler.
  item(1, { 1, 2, 3 });
  item(2, {});
  DialogTemplate dialog = parsed(bytes);
  ASSERT_EQ(dialog.items.size(), 2u);
  EXPECT_EQ(dialog.items[0].creation_data, (std::vector<uint8_t> { 1, 2, 3 }));
  EXPECT_EQ(dialog.items[1].id, 2u);
  EXPECT_EQ(dialog.items[1].title.text, u"x");
  EXPECT_TRUE(dialog.title.empty());
  EXPECT_EQ(dialog.menu.ordinal, std::optional<uint16_t>(102));
}

// Every cut of a real template is refused, never read past its end.
TEST(DialogTemplate, EveryShortenedTemplateIsRefused)
{
  for (const char* script : { PLAIN, "1 DIALOGEX 0, 0, 9, 9\nSTYLE 0x40\nFONT 8, \"S\"\nBEGIN\nLTEXT \"t\", 1, 0, 0, 5, 5\nEND\n" }) {
    std::vector<uint8_t> bytes = dialogBytes(script);
    // The whole template has to parse, or the refusals below would prove nothing.
    ASSERT_TRUE(user::parse_dialog_template(bytes.data(), bytes.size()));
    // The compiler pads the last item's end; the template proper ends earlier.
    size_t needed = bytes.size();
    // Steps down from the full size for as long as one byte less still parses, so needed ends as
    // the shortest length of that run.
    while (needed > 0 && user::parse_dialog_template(bytes.data(), needed - 1))
      --needed;
    for (size_t size = 0; size < needed; ++size) {
      // Copied into a vector of just this size, so a read past the end would leave the buffer
      // instead of finding the rest of the template.
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
      EXPECT_FALSE(user::parse_dialog_template(cut.data(), cut.size())) << size;
    }
  }
  // A null pointer is refused even when the size given with it is not zero.
  EXPECT_FALSE(user::parse_dialog_template(nullptr, 100));
}

// What the platform writes for the dialogs it makes in code is what the
// resource compiler writes, byte for byte (up to the compiler's padding).
TEST(DialogTemplate, WrittenAsTheCompilerWritesIt)
{
  // One script for each format. The second also has an identifier above 16 bits, which the writer
  // must keep whole.
  for (const char* script : { PLAIN, "1 DIALOGEX 0, 0, 9, 9\nSTYLE 0x40\nCAPTION \"x\"\nFONT 8, \"S\"\nBEGIN\n"
                                     "LTEXT \"t\", 1, 0, 0, 5, 5\nPUSHBUTTON \"b\", 70000, 1, 1, 5, 5\nEND\n" }) {
    std::vector<uint8_t> compiled = dialogBytes(script);
    std::vector<uint8_t> written = user::write_dialog_template(parsed(compiled));
    // Checked first and fatal, because the range built below would otherwise run past the end of
    // compiled.
    ASSERT_LE(written.size(), compiled.size());
    EXPECT_EQ(written, std::vector<uint8_t>(compiled.begin(), compiled.begin() + std::ptrdiff_t(written.size())));
    // What the compiler has beyond the written bytes may only be zero padding, so a field the
    // writer left out shows up here unless it is zero.
    for (size_t i = written.size(); i < compiled.size(); ++i)
      EXPECT_EQ(compiled[i], 0) << i;
  }
}

}
