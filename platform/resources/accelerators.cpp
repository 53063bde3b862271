// An accelerator resource is a run of 8-byte entries (flags, key, command,
// padding, each a word) ending with the entry whose flags have 0x80.
#include "platform/resources/accelerators.h"

#include "platform/core/api_boundary.h"
#include "platform/core/handle_table.h"
#include "platform/resources/resource_lookup.h"

#include <map>
#include <utility>

namespace resources {
namespace {

// Turns an accelerator resource into a list of ACCEL entries held behind an HACCEL.
// LoadAcceleratorsW finds the resource, then consults a cache keyed by module value and directory
// index, so loading one table twice gives one handle. Entries are decoded only when the cache
// holds no live handle for that key. accelerator_entries reads the same handle table and loads
// nothing itself.
constexpr size_t ENTRY_SIZE = 8;

using AcceleratorTable = platform::HandleTable<std::vector<ACCEL>, platform::HandleKind::Accelerators>;

AcceleratorTable& tables()
{
  static AcceleratorTable table;
  return table;
}

std::map<std::pair<uint64_t, size_t>, uint64_t>& loaded_tables()
{
  static std::map<std::pair<uint64_t, size_t>, uint64_t> cache;
  return cache;
}

std::vector<ACCEL> read_entries(const ResourceEntry& resource)
{
  std::vector<ACCEL> entries;
  // An entry counts only when all 8 bytes fit: 20 bytes give entries at 0 and 8, and the last 4
  // are ignored. Data with no end mark stops here too.
  for (size_t at = 0; at + ENTRY_SIZE <= resource.size; at += ENTRY_SIZE) {
    auto word = [&](size_t offset) { return WORD(resource.data[at + offset] | resource.data[at + offset + 1] << 8); };
    entries.push_back({ BYTE(word(0)), word(2), word(4) });
    if (entries.back().fVirt & ACCELERATOR_LAST_ENTRY)
      break;
  }
  return entries;
}

}

const std::vector<ACCEL>* accelerator_entries(HACCEL table) { return tables().find(table); }

}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
try {
  std::optional<resources::FoundResource> found = resources::find_resource(instance, RT_ACCELERATOR, name);
  if (!found)
    return nullptr;
  std::pair<uint64_t, size_t> key { found->module, found->index };
  if (!resources::loaded_tables().contains(key))
    resources::forget_released_modules(resources::loaded_tables(), [](uint64_t table) { resources::tables().release(table); });
  // A new key starts at 0. The reference is taken after the purge above, which erases map entries,
  // and a failed load leaves no live handle in it, so the next call decodes again.
  uint64_t& loaded = resources::loaded_tables()[key];
  if (!resources::tables().find(loaded)) {
    std::vector<ACCEL> entries = resources::read_entries(*found->entry);
    if (entries.empty()) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    std::vector<ACCEL>* slot = nullptr;
    loaded = resources::tables().allocate(&slot);
    if (!loaded)
      return nullptr;
    *slot = std::move(entries);
  }
  return platform::handle_cast<HACCEL>(loaded);
} catch (...) {
  return platform::api_failure<HACCEL>(nullptr);
}
