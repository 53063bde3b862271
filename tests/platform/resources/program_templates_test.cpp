// The program's menu, menu-bar description, image strip and dialog
// templates, read back from its compiled resources.
#include "platform/kernel/module.h"
#include "platform/win32/resources.h"
#include "res/embedded.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HINSTANCE program() { return kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size()); }

// Copies the resource out of the module. A missing resource gives an empty vector, on which the
// first read of a Reader reports a failure.
std::vector<uint8_t> resource_bytes(UINT id, LPCWSTR type)
{
  HRSRC found = FindResourceW(program(), MAKEINTRESOURCEW(id), type);
  if (!found)
    return {};
  const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(program(), found)));
  return { data, data + SizeofResource(program(), found) };
}

// Reads words, strings and ordinals of a template in order, failing the test
// instead of reading past its end.
class Reader {
public:
  // Only a reference is kept, so the vector must outlive the reader; passing a temporary would
  // leave it dangling.
  explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) { }
  uint16_t word()
  {
    if (m_at + 2 > m_bytes.size()) {
      ADD_FAILURE() << "read past the end at " << m_at;
      // Moving to the end makes later reads fail as well, and the zero returned ends the loop in
      // text(), so a damaged template cannot make it run on.
      m_at = m_bytes.size();
      return 0;
    }
    uint16_t value = uint16_t(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
    m_at += 2;
    return value;
  }
  uint32_t dword()
  {
    // The low half is read in its own statement because the operands of | have no fixed order of
    // evaluation.
    uint32_t low = word();
    return low | uint32_t(word()) << 16;
  }
  std::u16string text()
  {
    std::u16string value;
    // The terminating zero is consumed too, which leaves the position on the next field.
    while (uint16_t unit = word())
      value.push_back(char16_t(unit));
    return value;
  }
  // A string, or "#n" for an ordinal (0xFFFF, n).
  std::u16string name_or_ordinal()
  {
    // Looks at the marker without moving, since for a string the same two bytes are its first
    // character. The words 0xFFFF, 5 give "#5".
    if (m_at + 2 <= m_bytes.size() && m_bytes[m_at] == 0xFF && m_bytes[m_at + 1] == 0xFF) {
      word();
      std::string number = "#" + std::to_string(word());
      return std::u16string(number.begin(), number.end());
    }
    return text();
  }
  // Rounds up from the start of the template: 5 becomes 8 and 8 stays 8. The result can lie past
  // the end, which the next read then reports.
  void align_to_dword() { m_at = (m_at + 3) & ~size_t(3); }
  bool at_end() const { return m_at == m_bytes.size(); }

private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_at { 0 };
};

TEST(ProgramResources, MenuBarDescriptionIsNineWords)
{
  std::vector<uint8_t> bytes = resource_bytes(IDR_MENU_BAR, RT_RCDATA);
  Reader reader(bytes);
  const uint16_t expected[] = { 102, 1, 0xFFFE, 40001, 4, 0x18, 104, 0, 0 };
  for (uint16_t word : expected)
    EXPECT_EQ(reader.word(), word);
  // The loop would not notice a tenth word; this does.
  EXPECT_TRUE(reader.at_end());
}

TEST(ProgramResources, ToolsMenu)
{
  // The menu shares its id with the raw data tested above; the resource type tells them apart.
  std::vector<uint8_t> bytes = resource_bytes(IDR_MENU_BAR, RT_MENU);
  Reader reader(bytes);
  EXPECT_EQ(reader.dword(), 0u) << "version and header size";
  constexpr uint16_t MF_POPUP = 0x10, MF_END = 0x80;
  // A pop-up entry has flags and text but no id, unlike the items below. The end flag marks the
  // last entry of its level, so it appears here and again on the last item.
  EXPECT_EQ(reader.word(), MF_POPUP | MF_END) << "the only pop-up";
  EXPECT_EQ(reader.text(), u"Tools");
  struct Item {
    uint16_t flags, id;
    std::u16string text;
  };
  const Item items[] = {
    { 0, 40009, u"Full Screen Capture" },
    { 0, 0, u"" }, // separator
    { 0, 40005, u"Options" },
    { 0, 0, u"" },
    { MF_END, 40003, u"About" },
  };
  for (const Item& item : items) {
    EXPECT_EQ(reader.word(), item.flags) << std::string(item.text.begin(), item.text.end());
    EXPECT_EQ(reader.word(), item.id);
    EXPECT_EQ(reader.text(), item.text);
  }
  EXPECT_TRUE(reader.at_end());
}

// Fields in the order in which a control's entry stores them, apart from the extended style, which
// is expected to be 0. The text may also be written "#n" to expect an ordinal.
struct ControlTemplate {
  uint32_t style;
  int16_t x, y, cx, cy;
  uint16_t id;
  std::u16string class_name;
  std::u16string text;
};

// Holds only what differs between the dialogs; position, extended style, menu, class and font are
// fixed in expect_dialog.
struct DialogTemplate {
  uint32_t style;
  int16_t cx, cy;
  std::u16string caption;
  std::vector<ControlTemplate> controls;
};

// Reads the template strictly from front to back, so each check also moves the position for the
// next. One field of the wrong length therefore makes the later checks fail too, and the first
// failure is the one to look at.
void expect_dialog(UINT id, const DialogTemplate& expected)
{
  SCOPED_TRACE("dialog " + std::to_string(id));
  std::vector<uint8_t> bytes = resource_bytes(id, RT_DIALOG);
  ASSERT_FALSE(bytes.empty());
  Reader reader(bytes);
  EXPECT_EQ(reader.dword(), expected.style);
  EXPECT_EQ(reader.dword(), 0u) << "extended style";
  EXPECT_EQ(reader.word(), expected.controls.size());
  EXPECT_EQ(reader.word(), 0) << "x";
  EXPECT_EQ(reader.word(), 0) << "y";
  // Words are read unsigned; the cast restores the sign that coordinates can have.
  EXPECT_EQ(int16_t(reader.word()), expected.cx);
  EXPECT_EQ(int16_t(reader.word()), expected.cy);
  EXPECT_EQ(reader.name_or_ordinal(), u"") << "menu";
  EXPECT_EQ(reader.name_or_ordinal(), u"") << "class";
  EXPECT_EQ(reader.text(), expected.caption);
  // The font size and face are present only because the dialog style contains the 0x40 bit,
  // DS_SETFONT, as both expected styles do.
  EXPECT_EQ(reader.word(), 8) << "points";
  EXPECT_EQ(reader.text(), u"System");
  for (const ControlTemplate& control : expected.controls) {
    SCOPED_TRACE("control " + std::to_string(control.id) + " " + std::string(control.text.begin(), control.text.end()));
    // Each control entry starts on a four-byte boundary, and the strings before it can end between
    // two.
    reader.align_to_dword();
    EXPECT_EQ(reader.dword(), control.style);
    EXPECT_EQ(reader.dword(), 0u) << "extended style";
    for (int16_t value : { control.x, control.y, control.cx, control.cy })
      EXPECT_EQ(int16_t(reader.word()), value);
    EXPECT_EQ(reader.word(), control.id);
    std::u16string class_name = reader.name_or_ordinal();
    // Window class names ignore case. The length is compared first because this form of std::equal
    // would otherwise run past a shorter expected name. A class stored as an ordinal reads as "#n"
    // and does not match.
    EXPECT_TRUE(class_name.size() == control.class_name.size()
        && std::equal(class_name.begin(), class_name.end(), control.class_name.begin(),
            [](char16_t a, char16_t b) { return std::tolower(a) == std::tolower(b); }))
        << std::string(class_name.begin(), class_name.end());
    EXPECT_EQ(reader.name_or_ordinal(), control.text);
    EXPECT_EQ(reader.word(), 0) << "creation data";
  }
  EXPECT_TRUE(reader.at_end());
}

// The id expected on controls that have none of their own, here the static labels.
constexpr uint16_t NO_ID = 0xFFFF;

TEST(ProgramResources, LensPage)
{
  // The order of the controls counts, since they are compared as they are read.
  expect_dialog(IDD_LENS_PAGE,
      { 0x80C000C0, 137, 151, u"Lens",
          {
              { 0x50020000, 114, 113, 13, 12, NO_ID, u"Static", u"Max" },
              { 0x50010014, 19, 108, 99, 8, 1001, u"msctls_trackbar32", u"" },
              { 0x50010012, 14, 20, 8, 89, 1002, u"msctls_trackbar32", u"" },
              { 0x50020000, 9, 111, 10, 11, NO_ID, u"Static", u"0" },
              { 0x50020000, 35, 115, 58, 8, NO_ID, u"Static", u"Magnifying Factor" },
              { 0x50010003, 33, 95, 49, 11, 1003, u"Button", u"Border" },
              { 0x50210003, 89, 80, 19, 77, 1004, u"ComboBox", u"" },
              { 0x50020000, 33, 82, 48, 8, NO_ID, u"Static", u"Weight Factor" },
              { 0x50000009, 50, 24, 59, 9, 1005, u"Button", u"Top / Bottom" },
              { 0x50000009, 50, 36, 50, 10, 1006, u"Button", u"Left / Right" },
              { 0x40000009, 23, 49, 11, 10, 1007, u"Button", u"Top/Bottom Size" },
              { 0x40000009, 21, 61, 12, 11, 1008, u"Button", u"Left/Right Size" },
              { 0x50010003, 50, 8, 39, 12, 1009, u"Button", u"Docking" },
              { 0x50020000, 13, 13, 13, 12, NO_ID, u"Static", u"Max" },
              { 0x50010000, 50, 54, 72, 15, 1011, u"Button", u"Restore Defaults" },
          } });
}

TEST(ProgramResources, ControlPage)
{
  // Id 1004 is also used on the lens page; each dialog is checked on its own, so the two do not
  // clash.
  expect_dialog(IDD_CONTROL_PAGE,
      { 0x80C00040, 130, 138, u"Control",
          {
              { 0x50020000, 8, 15, 60, 12, NO_ID, u"Static", u"Hardware Button" },
              { 0x50210102, 68, 15, 55, 79, 1004, u"ComboBox", u"" },
              { 0x50010003, 8, 39, 87, 11, 1010, u"Button", u"Use Tap N Hold to Exit" },
          } });
}

// Copies the bytes because the offset need not suit a 32-bit load. The value comes out in the
// host's byte order, and the caller must make sure that four bytes are there.
uint32_t read32(const std::vector<uint8_t>& bytes, size_t at)
{
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// A packed DIB: 40-byte header, 16 colours, then rows bottom-up of 24 bytes.
TEST(ProgramResources, MenuBarImageStrip)
{
  std::vector<uint8_t> dib = resource_bytes(IDB_MENU_BAR_IMAGES, RT_BITMAP);
  // 40 + 64 + 384 = 488 bytes. The check must stop the test, because the reads below rely on this
  // size. A row of 48 pixels at 4 bits is 24 bytes and needs no padding.
  ASSERT_EQ(dib.size(), 40u + 16 * 4 + 16 * 24);
  EXPECT_EQ(read32(dib, 0), 40u);
  EXPECT_EQ(read32(dib, 4), 48u) << "width";
  EXPECT_EQ(read32(dib, 8), 16u) << "height, bottom-up";
  EXPECT_EQ(dib[14], 4) << "bits per pixel";
  EXPECT_EQ(read32(dib, 16), 0u) << "uncompressed";
  auto pixel = [&](int x, int y) {
    // Two pixels share a byte, the left one in the high half. Pixel (7, 1) is in stored row 14, at
    // 104 + 336 + 3 = 443, and uses the low half.
    uint8_t pair = dib[40 + 64 + size_t(15 - y) * 24 + size_t(x) / 2];
    uint8_t index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
    // A colour is stored as blue, green, red and a spare byte; read as one little-endian number it
    // becomes 0x00RRGGBB, and the mask drops the spare byte.
    return read32(dib, 40 + 4 * size_t(index)) & 0xFFFFFF; // 0xRRGGBB
  };
  struct Case {
    const char* what;
    int x, y;
    uint32_t rgb;
  };
  const Case cases[] = {
    { "background", 0, 0, 0xC0C0C0 },
    { "background between the images", 16, 0, 0xC0C0C0 },
    { "the ring's red top", 7, 1, 0xFF0000 },
    { "the ring's green segment", 3, 2, 0x008000 },
    { "the tick", 7, 10, 0x800000 },
    { "the blue disc", 18, 8, 0x0000FF },
    { "the letter i", 21, 3, 0xFFFFFF },
    { "the exclamation mark's dot", 26, 12, 0xFFFFFF },
    { "the question mark's yellow edge", 36, 1, 0xFFFF00 },
    { "the question mark", 38, 2, 0x808080 },
  };
  for (const Case& c : cases)
    EXPECT_EQ(pixel(c.x, c.y), c.rgb) << c.what;
}

}
