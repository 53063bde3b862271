// Reads the registry file. Anything it does not understand makes the whole
// file unparsable, so a damaged or torn file is never half loaded.
#include "platform/registry/format.h"

#include "platform/registry/text.h"
#include "platform/win32/registry.h"

#include <algorithm>
#include <charconv>

namespace registry {
namespace {

constexpr std::string_view file_header = "WINE REGISTRY Version 2";

std::string_view trim_left(std::string_view text)
{
  size_t start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view trim_right(std::string_view text)
{
  size_t end = text.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view trim(std::string_view text) { return trim_right(trim_left(text)); }

// Reads a whole field of hexadecimal digits (at most `max_digits`).
std::optional<DWORD> parse_hex_number(std::string_view digits, size_t max_digits)
{
  DWORD number = 0;
  if (digits.empty() || digits.size() > max_digits)
    return std::nullopt;
  // from_chars stops at the first character it cannot use, so the end is compared as well: "1g"
  // would otherwise read as 1. With at most 8 digits the number fits a DWORD.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  if (error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return number;
}

// Holds the state of one pass over one text: run() takes a line at a time and read_line picks a
// reader by its first character. A reader that fails leaves its message in m_reason and returns
// false, which ends the pass. run() moves the tree out, so a Parser serves once.
class Parser {
public:
  explicit Parser(std::string_view text)
      : m_text(text)
  {
  }

  ParseResult run();

private:
  struct DataForm {
    std::string_view prefix;
    bool (Parser::*read)(std::string_view rest, Value& value);
  };
  static const DataForm data_forms[];

  bool next_line(std::string_view& line);
  bool read_line(std::string_view line);
  bool read_option(std::string_view line);
  bool read_key_header(std::string_view line);
  bool read_value(std::string_view line);
  bool read_quoted_string(std::string_view rest, Value& value);
  bool read_string_data(std::string_view rest, Value& value);
  bool read_typed_string(std::string_view rest, Value& value);
  bool read_dword(std::string_view rest, Value& value);
  bool read_binary(std::string_view rest, Value& value);
  bool read_typed_hex(std::string_view rest, Value& value);
  bool read_hex_bytes(std::string_view rest, Value& value);
  bool read_type(std::string_view& rest, std::string_view closing, Value& value);
  bool fail(std::string reason)
  {
    m_reason = std::move(reason);
    return false;
  }

  std::string_view m_text;
  size_t m_offset { 0 };
  // Counts lines as next_line hands them out, continuation lines of hex data included, so it names
  // the line at fault when a reader fails.
  int m_line { 0 };
  std::string m_reason;
  Tree m_tree;
  // Kept as a path and looked up for each line, because adding a key can move others in memory and
  // leave a pointer dangling.
  std::optional<KeyPath> m_key;
  bool m_device_written { false };
  bool m_closed { false };
  int64_t m_key_time { 0 };
};

// read_value tries these in order on the text after the equals sign; the matching reader gets only
// what follows the prefix.
const Parser::DataForm Parser::data_forms[] = {
  { "\"", &Parser::read_quoted_string },
  { "str(", &Parser::read_typed_string },
  { "dword:", &Parser::read_dword },
  { "hex:", &Parser::read_binary },
  { "hex(", &Parser::read_typed_hex },
};

bool Parser::next_line(std::string_view& line)
{
  if (m_offset >= m_text.size())
    return false;
  // Without a line feed, find gives npos and min turns that into the end of the text. For "a\nb"
  // the offset goes 0, 2, 4, and the next call stops there, past the size of 3.
  size_t end = std::min(m_text.find('\n', m_offset), m_text.size());
  line = m_text.substr(m_offset, end - m_offset);
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  m_offset = end + 1;
  ++m_line;
  return true;
}

// The device's own file always ends with a line feed, so one without was cut
// short; a file written by hand may end without one, and may start with a
// UTF-8 byte-order mark, as editors write them.
ParseResult Parser::run()
{
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (m_text.starts_with(byte_order_mark))
    m_text.remove_prefix(byte_order_mark.size());
  if (m_text.empty())
    return ParseResult { std::nullopt, 1, "the file is empty" };
  bool torn = m_text.back() != '\n';
  std::string_view line;
  next_line(line);
  if (line != file_header)
    return ParseResult { std::nullopt, 1, "the first line is not \"" + std::string(file_header) + "\"" };
  bool read = true;
  while (read && next_line(line))
    read = read_line(trim_left(line));
  // Checked before the reader's own error, since a line cut in half can fail to parse too, and the
  // cut is the better report. The remaining lines are read only to bring m_line to the last one.
  if (torn && m_device_written) {
    while (next_line(line)) { }
    return ParseResult { std::nullopt, m_line, "the file ends in the middle of a line" };
  }
  if (!read)
    return ParseResult { std::nullopt, m_line, m_reason };
  // A cut at the end of a line can leave every line well formed, so the absent closing line is
  // what shows it. The fault is placed on the line after the last.
  if (m_device_written && !m_closed)
    return ParseResult { std::nullopt, m_line + 1,
      "the file ends before its closing line \"" + std::string(closing_line) + "\": it was cut short" };
  return ParseResult { std::move(m_tree), 0, {} };
}

bool Parser::read_line(std::string_view line)
{
  if (m_closed && !trim_right(line).empty())
    return fail("a line after the closing line");
  // Recognised only before the first key. This line and the closing line both go on to pass as
  // comments below; without this header, the closing text is an ordinary comment.
  if (!m_key && trim_right(line) == device_header_line)
    m_device_written = true;
  if (m_device_written && trim_right(line) == closing_line)
    m_closed = true;
  if (line.empty() || line[0] == ';')
    return true;
  if (line[0] == '#') // options such as #arch=, #time=, #class=, #link
    return read_option(line);
  if (line[0] == '[')
    return read_key_header(line);
  if (line[0] == '"' || line[0] == '@')
    return read_value(line);
  return fail("expected a [key], a value or a comment");
}

bool Parser::read_option(std::string_view line)
{
  line = line.substr(0, line.find_last_not_of(" \t\r") + 1);
  if (m_key)
    m_tree.find(*m_key)->add_option(std::string(line));
  else
    m_tree.add_option(std::string(line));
  return true;
}

bool Parser::read_key_header(std::string_view line)
{
  // The name is unescaped before it is split, so a separator is written as two backslashes:
  // [One\\Two] gives One and Two. A ] inside a name must be escaped, or it ends the name there.
  std::optional<text::Unescaped> name = text::unescape(line, 1, ']', m_reason);
  if (!name)
    return false;
  std::string_view rest = trim(line.substr(name->end));
  int64_t time = 0;
  if (!rest.empty()) {
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), time);
    if (error != std::errc() || end != rest.data() + rest.size())
      return fail("expected a decimal time after the key");
  }
  KeyPath path;
  std::u16string_view remaining = name->text;
  while (true) {
    size_t separator = remaining.find(u'\\');
    path.emplace_back(remaining.substr(0, separator));
    // Catches an empty header [] as well as a leading, trailing or doubled separator.
    if (path.back().empty())
      return fail("a key path with an empty name");
    if (path.back().find(u'\0') != std::u16string::npos)
      return fail("a key name with a NUL character");
    if (path.back().size() > longest_key_name)
      return fail("a key name longer than " + std::to_string(longest_key_name) + " characters");
    if (path.size() > deepest_key_path)
      return fail("a key path deeper than " + std::to_string(deepest_key_path) + " levels");
    if (separator == std::u16string_view::npos)
      break;
    remaining.remove_prefix(separator + 1);
  }
  m_tree.load_key(path, time);
  m_key = std::move(path);
  m_key_time = time;
  return true;
}

bool Parser::read_value(std::string_view line)
{
  if (!m_key)
    return fail("a value before the first [key]");
  Value value;
  // For @ the name stays empty, which marks the default value, and reading resumes after that one
  // character; "" gives the same name.
  size_t after_name = 1;
  if (line[0] == '"') {
    std::optional<text::Unescaped> name = text::unescape(line, 1, '"', m_reason);
    if (!name)
      return false;
    value.name = std::move(name->text);
    after_name = name->end;
  }
  std::string_view rest = trim_left(line.substr(after_name));
  if (rest.empty() || rest[0] != '=')
    return fail("expected = after the value's name");
  rest = trim_left(rest.substr(1));
  for (const DataForm& form : data_forms) {
    if (rest.starts_with(form.prefix)) {
      if (!(this->*form.read)(rest.substr(form.prefix.size()), value))
        return false;
      // load_key has already made this key, so find cannot return null here. Passing the header's
      // time keeps set_value from changing it. A name that comes twice keeps its first place and
      // takes the later data.
      m_tree.find(*m_key)->set_value(value.name, value.type, std::move(value.data), m_key_time);
      return true;
    }
  }
  return fail("unknown kind of value data");
}

bool Parser::read_quoted_string(std::string_view rest, Value& value)
{
  value.type = REG_SZ;
  return read_string_data(rest, value);
}

bool Parser::read_string_data(std::string_view rest, Value& value)
{
  std::optional<text::Unescaped> string = text::unescape(rest, 0, '"', m_reason);
  if (!string)
    return false;
  if (!trim(rest.substr(string->end)).empty())
    return fail("text after the closing quote");
  value.data = text::string_bytes(string->text);
  return true;
}

bool Parser::read_type(std::string_view& rest, std::string_view closing, Value& value)
{
  // For hex(7):41,00 the caller passes 7):41,00; the type becomes 7 and rest is left at 41,00.
  // Empty parentheses fail, as parse_hex_number refuses an empty field.
  size_t end = rest.find(closing);
  std::optional<DWORD> type = end == std::string_view::npos ? std::nullopt : parse_hex_number(rest.substr(0, end), 8);
  if (!type)
    return fail("expected a hexadecimal type and " + std::string(closing));
  value.type = *type;
  rest.remove_prefix(end + closing.size());
  return true;
}

bool Parser::read_typed_string(std::string_view rest, Value& value)
{
  if (!read_type(rest, "):\"", value))
    return false;
  return read_string_data(rest, value);
}

bool Parser::read_dword(std::string_view rest, Value& value)
{
  std::optional<DWORD> number = parse_hex_number(trim(rest), 8);
  if (!number)
    return fail("expected 1 to 8 hexadecimal digits after dword:");
  value.type = REG_DWORD;
  // Least significant byte first, whatever the machine's byte order: dword:12345678 is stored as
  // 78 56 34 12.
  value.data = { uint8_t(*number), uint8_t(*number >> 8), uint8_t(*number >> 16), uint8_t(*number >> 24) };
  return true;
}

bool Parser::read_binary(std::string_view rest, Value& value)
{
  value.type = REG_BINARY;
  return read_hex_bytes(rest, value);
}

bool Parser::read_typed_hex(std::string_view rest, Value& value)
{
  if (!read_type(rest, "):", value))
    return false;
  return read_hex_bytes(rest, value);
}

// Bytes as hexadecimal pairs separated by commas; a line ending in a
// backslash continues on the next one.
bool Parser::read_hex_bytes(std::string_view rest, Value& value)
{
  std::string joined(trim_right(rest));
  while (!joined.empty() && joined.back() == '\\') {
    joined.pop_back();
    std::string_view next;
    if (!next_line(next))
      return fail("a continued value ends with the file");
    joined += trim_right(trim_left(next));
  }
  std::string_view items = trim(joined);
  // Nothing after the prefix is valid and gives a value of zero bytes.
  while (!items.empty()) {
    size_t comma = items.find(',');
    std::optional<DWORD> byte = parse_hex_number(trim(items.substr(0, comma)), 2);
    if (!byte)
      return fail("expected bytes as hexadecimal pairs separated by commas");
    value.data.push_back(uint8_t(*byte));
    if (comma == std::string_view::npos)
      break;
    items.remove_prefix(comma + 1);
    // Without this test the loop would end quietly after "01," and accept it.
    if (trim(items).empty())
      return fail("a comma after the last byte");
  }
  return true;
}

}

ParseResult parse_registry(std::string_view text)
{
  return Parser(text).run();
}

}
