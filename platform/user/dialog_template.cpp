/*
 * Converts dialog templates between their packed little-endian bytes and DialogTemplate. Parsing
 * pulls the fields in strict order through a Reader whose failure flag sticks: after a short read
 * the later reads give zeros or empty values, so parse_dialog_template tests the flag only in its
 * item loop and at the end. Writing pushes the fields in the same order into a Writer. The two
 * sequences have to change together, or templates written here would no longer parse here.
 */
#include "platform/user/dialog_template.h"

#include "platform/win32/dialogs.h"

namespace user {
namespace {

constexpr uint16_t EXTENDED_SIGNATURE = 0xFFFF;

class Reader {
public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool failed() const { return m_failed; }

  uint16_t word()
  {
    // On success take() has moved m_at past both bytes, so they lie just behind it, low byte
    // first: 34 12 gives 0x1234.
    if (!take(2))
      return 0;
    return uint16_t(m_data[m_at - 2] | (m_data[m_at - 1] << 8));
  }
  uint32_t dword()
  {
    // The low half needs its own statement, because C++ sets no order for evaluating the operands
    // of |.
    uint32_t low = word();
    return low | (uint32_t(word()) << 16);
  }
  short coordinate() { return short(word()); }
  uint8_t byte() { return take(1) ? m_data[m_at - 1] : 0; }

  std::u16string string()
  {
    std::u16string text;
    while (!m_failed) {
      uint16_t unit = word();
      // word() also returns 0 on a failed read, so running out of data ends the text just as the
      // terminator does; only failed() tells the two apart.
      if (unit == 0 || m_failed)
        break;
      text.push_back(char16_t(unit));
    }
    return text;
  }

  TemplateName name()
  {
    TemplateName result;
    uint16_t first = word();
    // 0xFFFF announces an ordinal in the next word and 0 is an empty field. Any other value is
    // already the first character, so it is kept before string() reads the rest. FF FF 80 00 gives
    // ordinal 0x80.
    if (first == 0xFFFF)
      result.ordinal = word();
    else if (first != 0) {
      result.text.push_back(char16_t(first));
      result.text += string();
    }
    return result;
  }

  std::vector<uint8_t> bytes(size_t count)
  {
    if (!take(count))
      return {};
    return std::vector<uint8_t>(m_data + m_at - count, m_data + m_at);
  }

  // Items start on a four-byte boundary of the template.
  void align() { m_at = (m_at + 3) & ~size_t(3); }

private:
  // Comparing against m_size - count avoids the overflow that m_at + count could have, and the
  // test before it keeps the subtraction from wrapping. align() can leave m_at beyond m_size; the
  // last test then fails even for a count of 0.
  bool take(size_t count)
  {
    if (m_failed || count > m_size || m_at > m_size - count) {
      m_failed = true;
      return false;
    }
    m_at += count;
    return true;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at { 0 };
  bool m_failed { false };
};

void read_header(Reader& in, DialogTemplate& dialog, uint16_t& count)
{
  // The extended form stores the extended style before the style, the classic form after it.
  if (dialog.extended) {
    in.dword(); // help context
    dialog.ex_style = in.dword();
    dialog.style = in.dword();
  } else {
    dialog.style = in.dword();
    dialog.ex_style = in.dword();
  }
  count = in.word();
  dialog.x = in.coordinate();
  dialog.y = in.coordinate();
  dialog.cx = in.coordinate();
  dialog.cy = in.coordinate();
  dialog.menu = in.name();
  dialog.class_name = in.name();
  dialog.title = in.string();
  // The font fields are present in the bytes only under DS_SETFONT; reading them without it would
  // eat into the first item.
  dialog.has_font = dialog.style & DS_SETFONT;
  if (dialog.has_font) {
    dialog.point_size = in.word();
    if (dialog.extended) {
      dialog.font_weight = in.word();
      dialog.font_italic = in.byte();
      dialog.font_charset = in.byte();
    }
    dialog.font_face = in.string();
  }
}

DialogItem read_item(Reader& in, bool extended)
{
  DialogItem item;
  in.align();
  if (extended) {
    in.dword(); // help context
    item.ex_style = in.dword();
    item.style = in.dword();
  } else {
    item.style = in.dword();
    item.ex_style = in.dword();
  }
  item.x = in.coordinate();
  item.y = in.coordinate();
  item.cx = in.coordinate();
  item.cy = in.coordinate();
  // The id takes four bytes in an extended item and two in a classic one.
  item.id = extended ? in.dword() : in.word();
  item.class_name = in.name();
  item.title = in.name();
  uint16_t extra = in.word();
  item.creation_data = in.bytes(extra);
  return item;
}

}

std::optional<DialogTemplate> parse_dialog_template(const uint8_t* data, size_t size)
{
  if (!data)
    return std::nullopt;
  Reader in(data, size);
  DialogTemplate dialog;
  Reader probe(data, size);
  // The && reads the two words in order, so 01 00 FF FF selects the extended form. A separate
  // reader does the probing because in a classic template these bytes are already the style, which
  // `in` must still read.
  dialog.extended = probe.word() == 1 && probe.word() == EXTENDED_SIGNATURE && !probe.failed();
  if (dialog.extended) {
    in.word();
    in.word();
  }
  uint16_t count = 0;
  read_header(in, dialog, count);
  // The count comes from the data and may promise up to 65535 items, so the loop stops at the
  // first failed read.
  for (uint16_t i = 0; i < count && !in.failed(); ++i)
    dialog.items.push_back(read_item(in, dialog.extended));
  if (in.failed())
    return std::nullopt;
  return dialog;
}

std::u16string item_class_name(const TemplateName& name)
{
  if (!name.ordinal)
    return name.text;
  switch (*name.ordinal) {
  case 0x80:
    return u"BUTTON";
  case 0x81:
    return u"EDIT";
  case 0x82:
    return u"STATIC";
  case 0x83:
    return u"LISTBOX";
  case 0x84:
    return u"SCROLLBAR";
  case 0x85:
    return u"COMBOBOX";
  // Ordinals outside the predefined atoms give an empty name.
  default:
    return {};
  }
}

}

namespace user {
namespace {

class Writer {
public:
  void word(uint16_t value)
  {
    m_bytes.push_back(uint8_t(value));
    m_bytes.push_back(uint8_t(value >> 8));
  }
  void dword(uint32_t value)
  {
    word(uint16_t(value));
    word(uint16_t(value >> 16));
  }
  void string(const std::u16string& text)
  {
    for (char16_t unit : text)
      word(uint16_t(unit));
    word(0);
  }
  void name(const TemplateName& name)
  {
    if (name.ordinal) {
      word(0xFFFF);
      word(*name.ordinal);
    } else {
      string(name.text);
    }
  }
  // Pads relative to the start of the template, as Reader::align() does: 30 bytes become 32.
  void align()
  {
    while (m_bytes.size() % 4)
      m_bytes.push_back(0);
  }
  void bytes(const std::vector<uint8_t>& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
  std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
  std::vector<uint8_t> m_bytes;
};

void write_styles(Writer& out, bool extended, DWORD style, DWORD ex_style)
{
  if (extended) {
    // The reader skips this field, so a help context does not survive parsing and writing back.
    out.dword(0); // help context
    out.dword(ex_style);
    out.dword(style);
  } else {
    out.dword(style);
    out.dword(ex_style);
  }
}

}

std::vector<uint8_t> write_dialog_template(const DialogTemplate& dialog)
{
  Writer out;
  if (dialog.extended) {
    out.word(1);
    out.word(EXTENDED_SIGNATURE);
  }
  // has_font overrides the bit in style, so that the bit agrees with whether the font fields
  // follow.
  DWORD style = dialog.has_font ? dialog.style | DS_SETFONT : dialog.style & ~DWORD(DS_SETFONT);
  write_styles(out, dialog.extended, style, dialog.ex_style);
  out.word(uint16_t(dialog.items.size()));
  for (short value : { dialog.x, dialog.y, dialog.cx, dialog.cy })
    out.word(uint16_t(value));
  out.name(dialog.menu);
  out.name(dialog.class_name);
  out.string(dialog.title);
  if (dialog.has_font) {
    out.word(dialog.point_size);
    if (dialog.extended) {
      out.word(dialog.font_weight);
      // Low byte first, this word equals the two single bytes that read_header takes: italic 1 and
      // charset 2 become 0x0201, stored as 01 02.
      out.word(uint16_t(dialog.font_italic | (dialog.font_charset << 8)));
    }
    out.string(dialog.font_face);
  }
  for (const DialogItem& item : dialog.items) {
    out.align();
    write_styles(out, dialog.extended, item.style, item.ex_style);
    for (short value : { item.x, item.y, item.cx, item.cy })
      out.word(uint16_t(value));
    if (dialog.extended)
      out.dword(item.id);
    else
      out.word(uint16_t(item.id));
    out.name(item.class_name);
    out.name(item.title);
    out.word(uint16_t(item.creation_data.size()));
    out.bytes(item.creation_data);
  }
  return out.take();
}

}
