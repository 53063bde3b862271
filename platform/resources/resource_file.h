// The binary resource file that a resource compiler writes (.res): a
// sequence of entries, each a header (sizes, type, name, language, flags)
// followed by its data, both padded to four bytes.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

// The numbered resource types (the API's RT_ constants).
enum class ResourceType : uint16_t {
  Bitmap = 2,
  Icon = 3,
  Menu = 4,
  Dialog = 5,
  String = 6,
  Accelerator = 9,
  RcData = 10,
  GroupIcon = 14,
};

// A resource's type or name: a number, or a string compared ignoring case.
struct ResourceId {
  uint16_t ordinal { 0 };
  std::u16string name;

  static ResourceId number(uint16_t value) { return { value, {} }; }
  static ResourceId of(ResourceType type) { return number(uint16_t(type)); }
  bool is_number() const { return ordinal != 0; }
  bool matches(const ResourceId& other) const;
};

// How the API names a resource: MAKEINTRESOURCEW(n), "#n", or a name.
// Zero, "#" followed by anything but a number, and an empty name are none.
std::optional<ResourceId> resource_id_from_api(LPCWSTR id);

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  uint16_t language { 0 };
  uint16_t memory_flags { 0 };
  const uint8_t* data { nullptr }; // inside the parsed blob, which outlives the entry
  size_t size { 0 };
};

// The entries of one blob. A blob that is not wholly well-formed holds no
// entries at all: a corrupt file never yields a partial or misread resource.
class ResourceDirectory {
public:
  ResourceDirectory() = default;
  static ResourceDirectory parse(const uint8_t* data, size_t size);

  bool valid() const { return m_valid; }
  const std::vector<ResourceEntry>& entries() const { return m_entries; }
  // The index of the first entry of that type and name, any language.
  std::optional<size_t> find(const ResourceId& type, const ResourceId& name) const;

private:
  bool m_valid { false };
  std::vector<ResourceEntry> m_entries;
};

}
