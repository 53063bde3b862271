/*
 * Turns the bytes of a .res file into a list of entries and searches that list by type and name.
 * Parsing walks from one entry to the next: the two leading sizes bound the header and the data, a
 * reader limited to the header takes the fields, and the aligned end of the data gives the next
 * start. Data is not copied, so entries point into the caller's blob, which must outlive them.
 * Names given to the API are converted to the same number-or-string form as the stored ones, so
 * that both compare by one rule.
 */
#include "platform/resources/resource_file.h"

#include "platform/kernel/wide_string.h"

namespace resources {
namespace {

constexpr uint16_t ORDINAL_MARK = 0xFFFF;
// After the type and name: DataVersion, MemoryFlags, LanguageId, Version,
// Characteristics.
constexpr size_t FIXED_TAIL_SIZE = 16;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t align4(size_t offset) { return (offset + 3) & ~size_t(3); }

// Reads one entry's fields, never past `end`.
class HeaderReader {
public:
  HeaderReader(const uint8_t* data, size_t at, size_t end) : m_data(data), m_at(at), m_end(end) { }

  bool u16(uint16_t& out)
  {
    // The subtraction is unsigned, so the position must not be past the end. Only align can take
    // it there, and parse_entry checks for that before it reads on.
    if (m_end - m_at < 2)
      return false;
    out = uint16_t(m_data[m_at] | m_data[m_at + 1] << 8);
    m_at += 2;
    return true;
  }
  bool u32(uint32_t& out)
  {
    uint16_t low, high;
    if (!u16(low) || !u16(high))
      return false;
    out = uint32_t(low) | uint32_t(high) << 16;
    return true;
  }
  // 0xFFFF then a number, or a NUL-terminated UTF-16 string.
  bool id(ResourceId& out)
  {
    uint16_t unit;
    if (!u16(unit))
      return false;
    if (unit == ORDINAL_MARK)
      return u16(out.ordinal);
    out.ordinal = 0;
    out.name.clear();
    for (; unit != 0; ) {
      out.name.push_back(char16_t(unit));
      if (!u16(unit))
        return false;
    }
    return true;
  }
  // Alignment counts from the start of the entry, as the type and name vary in length.
  void align(size_t entry_start) { m_at = entry_start + align4(m_at - entry_start); }
  size_t position() const { return m_at; }

private:
  const uint8_t* m_data;
  size_t m_at;
  size_t m_end;
};

// Parses the entry at `at`; returns the offset of the next one, or 0 when the
// entry is malformed.
size_t parse_entry(const uint8_t* data, size_t size, size_t at, ResourceEntry& entry)
{
  HeaderReader sizes(data, at, size);
  uint32_t data_size, header_size;
  if (!sizes.u32(data_size) || !sizes.u32(header_size))
    return 0;
  // Compares by subtracting from what is left, since adding the file's own sizes could overflow.
  // Each test makes the next subtraction valid, so their order matters.
  if (header_size < 8 || header_size > size - at || data_size > size - at - header_size)
    return 0;
  size_t header_end = at + header_size;
  // A second reader stops at the end of the header, so an unterminated name can't run on into the
  // data.
  HeaderReader header(data, sizes.position(), header_end);
  if (!header.id(entry.type) || !header.id(entry.name))
    return 0;
  header.align(at);
  if (header.position() > header_end || header_end - header.position() < FIXED_TAIL_SIZE)
    return 0;
  uint32_t data_version, version, characteristics;
  if (!header.u32(data_version) || !header.u16(entry.memory_flags) || !header.u16(entry.language)
      || !header.u32(version) || !header.u32(characteristics))
    return 0;
  entry.data = data + header_end;
  entry.size = data_size;
  // The padding after the last entry's data may be missing.
  size_t next = align4(header_end + data_size);
  // Past a good entry the result is greater than `at`, so it can't be mistaken for the 0 that
  // means malformed, and the loop in parse moves on.
  return next < size ? next : size;
}

}

bool ResourceId::matches(const ResourceId& other) const
{
  // A string has ordinal 0 and a number doesn't, so a mixed pair compares unequal.
  if (is_number() || other.is_number())
    return ordinal == other.ordinal;
  return kernel::equal_ignoring_case(name, other.name);
}

std::optional<ResourceId> resource_id_from_api(LPCWSTR id)
{
  // Must come before any use as text: a small number passed this way is not an address.
  if (IS_INTRESOURCE(id)) {
    uint16_t value = uint16_t(reinterpret_cast<uintptr_t>(id));
    if (value == 0)
      return std::nullopt;
    return ResourceId::number(value);
  }
  std::u16string_view text(id);
  if (text.empty())
    return std::nullopt;
  if (text[0] != u'#')
    return ResourceId { 0, std::u16string(text) };
  uint32_t value = 0;
  for (char16_t digit : text.substr(1)) {
    if (digit < u'0' || digit > u'9')
      return std::nullopt;
    value = value * 10 + uint32_t(digit - u'0');
    // Tested after each digit, so the value can't wrap however long the text is. "#65535" is
    // accepted and "#65536" is not.
    if (value > 0xFFFF)
      return std::nullopt;
  }
  if (value == 0)
    return std::nullopt;
  return ResourceId::number(uint16_t(value));
}

ResourceDirectory ResourceDirectory::parse(const uint8_t* data, size_t size)
{
  ResourceDirectory directory;
  // A null blob gives an invalid directory, while a blob of size 0 that isn't null gives a valid
  // one with no entries.
  if (!data)
    return directory;
  for (size_t at = 0; at < size;) {
    ResourceEntry entry;
    size_t next = parse_entry(data, size, at, entry);
    if (next == 0) {
      directory.m_entries.clear();
      return directory;
    }
    // The file begins with an empty entry of type 0 that marks the format.
    if (entry.type.is_number() || !entry.type.name.empty())
      directory.m_entries.push_back(std::move(entry));
    at = next;
  }
  directory.m_valid = true;
  return directory;
}

std::optional<size_t> ResourceDirectory::find(const ResourceId& type, const ResourceId& name) const
{
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].type.matches(type) && m_entries[i].name.matches(name))
      return i;
  }
  return std::nullopt;
}

}
