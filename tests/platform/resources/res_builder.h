// Writes small binary resource files by hand, for tests of the reader.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace test {

using Id = std::variant<uint16_t, std::u16string>;

// Entries go one after another into a single buffer, and add returns the builder so that calls can
// be chained. Each entry starts on a four-byte boundary because the one before it was padded.
class ResBuilder {
public:
  ResBuilder() { add(uint16_t(0), uint16_t(0), {}); } // the format's empty first entry

  ResBuilder& add(const Id& type, const Id& name, const std::vector<uint8_t>& data)
  {
    std::vector<uint8_t> header;
    put_id(header, type);
    put_id(header, name);
    // Pads so that the ids and the eight bytes of sizes written before them end on a four-byte
    // boundary. Ids of 10 bytes grow to 12, making 20 with the sizes.
    header.resize((header.size() + 8 + 3) / 4 * 4 - 8, 0);
    for (uint16_t word : { 0, 0, 0x1030, 0x0409, 0, 0, 0, 0 }) // data version, flags, language, version, characteristics
      put16(header, word);
    // The data size leaves out the padding added at the end, while the header size counts the two
    // size fields themselves. The empty first entry gets 0 and 32.
    put32(m_bytes, uint32_t(data.size()));
    put32(m_bytes, uint32_t(header.size() + 8));
    m_bytes.insert(m_bytes.end(), header.begin(), header.end());
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    m_bytes.resize((m_bytes.size() + 3) / 4 * 4, 0);
    return *this;
  }
  // The reference is valid only as long as the builder, so a chain on a temporary must be copied.
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
  static void put16(std::vector<uint8_t>& out, uint16_t value)
  {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
  }
  static void put32(std::vector<uint8_t>& out, uint32_t value)
  {
    put16(out, uint16_t(value));
    put16(out, uint16_t(value >> 16));
  }
  static void put_id(std::vector<uint8_t>& out, const Id& id)
  {
    // A number is marked by a leading 0xFFFF; a name is written as its units and a closing zero.
    if (const uint16_t* number = std::get_if<uint16_t>(&id)) {
      put16(out, 0xFFFF);
      put16(out, *number);
      return;
    }
    for (char16_t unit : std::get<std::u16string>(id))
      put16(out, uint16_t(unit));
    put16(out, 0);
  }

  std::vector<uint8_t> m_bytes;
};

}
