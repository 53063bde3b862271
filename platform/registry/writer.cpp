// Writes the registry file: keys in a stable order, values in the order
// they were set, each in the most readable form that keeps its bytes exact.
#include "platform/registry/format.h"

#include "platform/registry/text.h"
#include "platform/win32/registry.h"

#include <algorithm>
#include <cstdio>

namespace registry {
namespace {

constexpr size_t wrap_column = 76;

// Appends the bytes as comma-separated hex pairs and breaks long lines with a backslash and a
// two-space indent. The caller passes where its current line began, so text already on that line
// counts towards the width. An empty vector appends nothing.
void write_hex_bytes(std::string& out, size_t line_start, const std::vector<uint8_t>& data)
{
  for (size_t i = 0; i < data.size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", unsigned(data[i]));
    out += pair;
    if (i + 1 == data.size())
      break;
    out += ',';
    // The width is tested after a pair and its comma, so a line can pass the limit slightly. A
    // continuation line starts at 2 and grows by 3 per byte: after 25 bytes it is 77, which is
    // over 76, and the break follows.
    if (out.size() - line_start > wrap_column) {
      out += "\\\n  ";
      // Steps back over the indent so that its two spaces count towards the new line's width.
      line_start = out.size() - 2;
    }
  }
}

// A REG_DWORD of another length fails here and falls through to the typed hex form, which keeps
// its odd bytes.
bool is_dword(const Value& value) { return value.type == REG_DWORD && value.data.size() == 4; }

// String data that terminated_string can't turn into text is refused here and ends up as typed hex
// under its own type number.
bool is_clean_string(const Value& value, DWORD type)
{
  return value.type == type && text::terminated_string(value.data).has_value();
}

void write_dword(std::string& out, const Value& value, size_t)
{
  char digits[16];
  // The data is little-endian: bytes 78 56 34 12 become dword:12345678. The four indexes rely on
  // is_dword having checked the size.
  DWORD number = DWORD(value.data[0]) | DWORD(value.data[1]) << 8 | DWORD(value.data[2]) << 16 | DWORD(value.data[3]) << 24;
  std::snprintf(digits, sizeof digits, "dword:%08x", unsigned(number));
  out += digits;
}

// Dereferences the optional without a test, so it may run only after is_clean_string has accepted
// the value.
void write_quoted(std::string& out, const Value& value)
{
  out += '"';
  out += text::escape(*text::terminated_string(value.data));
  out += '"';
}

void write_string(std::string& out, const Value& value, size_t) { write_quoted(out, value); }

void write_expand_string(std::string& out, const Value& value, size_t)
{
  out += "str(2):";
  write_quoted(out, value);
}

void write_binary(std::string& out, const Value& value, size_t line_start)
{
  out += "hex:";
  write_hex_bytes(out, line_start, value.data);
}

void write_typed_hex(std::string& out, const Value& value, size_t line_start)
{
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "hex(%x):", unsigned(value.type));
  out += prefix;
  write_hex_bytes(out, line_start, value.data);
}

// A write function may assume that its own fits has returned true for the value; calling one
// without the other breaks that.
struct DataForm {
  bool (*fits)(const Value&);
  void (*write)(std::string& out, const Value& value, size_t line_start);
};

// The first form that fits a value is used; the last fits every value.
constexpr DataForm data_forms[] = {
  { is_dword, write_dword },
  { [](const Value& value) { return is_clean_string(value, REG_SZ); }, write_string },
  { [](const Value& value) { return is_clean_string(value, REG_EXPAND_SZ); }, write_expand_string },
  { [](const Value& value) { return value.type == REG_BINARY; }, write_binary },
  { [](const Value&) { return true; }, write_typed_hex },
};

void write_value(std::string& out, const Value& value)
{
  // Taken before the name is written, so that a long name uses up width on the first line of hex.
  size_t line_start = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    out += '"';
    out += text::escape(value.name);
    out += '"';
  }
  out += '=';
  for (const DataForm& form : data_forms) {
    if (form.fits(value)) {
      form.write(out, value, line_start);
      break;
    }
  }
  out += '\n';
}

// Keys with values, and keys without subkeys, get a section; the others
// exist through the paths of their subkeys.
void write_options(std::string& out, const std::vector<std::string>& options)
{
  for (const std::string& line : options) {
    out += line;
    out += '\n';
  }
}

// Writes the key's own section before those of its subkeys, depth first. The root has an empty
// path and gets no section; its children's paths start without a backslash.
void write_key(std::string& out, const Key& key, const std::u16string& path)
{
  if (!path.empty() && (!key.values().empty() || !key.options().empty() || key.subkeys().empty())) {
    out += "\n[";
    out += text::escape(path, u"]");
    out += "] ";
    out += std::to_string(key.modified());
    out += '\n';
    write_options(out, key.options());
    for (const Value& value : key.values())
      write_value(out, value);
  }
  for (const Key& subkey : key.subkeys())
    write_key(out, subkey, path.empty() ? subkey.name() : path + u'\\' + subkey.name());
}

}

std::string write_registry(const Tree& tree)
{
  std::string out = "WINE REGISTRY Version 2\n";
  out += device_header_line;
  out += "\n"
         ";; All keys relative to \\\\Machine\n"
         "\n";
  // The output must state an architecture. One that the tree already carries is written with the
  // other options below; win32 is added when there is none.
  bool architecture = std::any_of(tree.options().begin(), tree.options().end(),
      [](const std::string& line) { return line.starts_with("#arch="); });
  if (!architecture)
    out += "#arch=win32\n";
  write_options(out, tree.options());
  write_key(out, tree.root(), {});
  out += '\n';
  out += closing_line;
  out += '\n';
  return out;
}

}
