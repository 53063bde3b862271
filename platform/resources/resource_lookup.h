// Finding a module's resources, for the API functions and for the parts of
// the layer that read resources themselves (dialog templates, menus,
// bitmaps, the menu-bar description).
#pragma once

#include "platform/resources/resource_file.h"
#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

namespace resources {

struct FoundResource {
  uint64_t module { 0 }; // the module's handle value
  size_t index { 0 };    // its entry in the module's directory
  const ResourceEntry* entry { nullptr };
};

// The resource of that type and name in the module (none: the program's);
// on failure nothing, with the last error set.
std::optional<FoundResource> find_resource(HINSTANCE module, LPCWSTR type, LPCWSTR name);
std::optional<FoundResource> find_resource(HINSTANCE module, const ResourceId& type, const ResourceId& name);

// The module's parsed resources, parsed on first use and kept while the
// module lives; null for a handle that names no module.
const ResourceDirectory* module_resources(HINSTANCE module);

// An entry by its index, if that module still exists.
const ResourceEntry* resource_entry(uint64_t module, size_t index);

// Whether a module's handle value names a module that has been freed (a
// freed module's value never comes back).
bool module_released(uint64_t module);

// Drops from a cache keyed first by module value what it keeps for freed
// modules, handing each dropped handle to `release`. Caches call it before
// they add a key, so they hold no more than the live modules' entries.
template <typename Cache, typename Release>
void forget_released_modules(Cache& cache, Release release)
{
  for (auto entry = cache.begin(); entry != cache.end();)
    if (module_released(std::get<0>(entry->first))) {
      release(entry->second);
      entry = cache.erase(entry);
    } else {
      ++entry;
    }
}

}

namespace resources {

// The bytes of a resource when `value` is the handle that LoadResource
// returned (which this platform hands out in place of a pointer); nothing
// for any other value.
struct ResourceBytes {
  const uint8_t* data { nullptr };
  size_t size { 0 };
};
std::optional<ResourceBytes> loaded_resource_bytes(const void* value);

}
