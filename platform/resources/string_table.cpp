// LoadStringW: strings live in blocks of sixteen; block n + 1 holds strings
// 16n to 16n + 15, each a length word followed by that many UTF-16 units.
#include "platform/core/api_boundary.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32/resources.h"

#include <cstring>

namespace {

// Points into the module's resource data, so it must be used while the module is still loaded.
struct StoredString {
  const uint8_t* units { nullptr }; // little-endian UTF-16, not terminated
  size_t length { 0 };
};

std::optional<StoredString> find_string(HINSTANCE instance, UINT id)
{
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  // String 35 is in block 35 / 16 + 1 = 3, at slot 35 & 15 = 3.
  auto block = resources::ResourceId::number(uint16_t((id >> 4) + 1));
  std::optional<resources::FoundResource> found
      = resources::find_resource(instance, resources::ResourceId::of(resources::ResourceType::String), block);
  if (!found)
    return std::nullopt;
  const uint8_t* data = found->entry->data;
  size_t size = found->entry->size, at = 0;
  // Lengths vary, so the earlier strings must be stepped over one by one. Data that ends too soon
  // leaves the loop and counts as not found.
  for (UINT slot = 0;; ++slot) {
    if (size - at < 2)
      break;
    size_t length = size_t(data[at] | data[at + 1] << 8);
    at += 2;
    // Compares in units, not bytes, so an odd last byte is not counted as half a unit.
    if (length > (size - at) / 2)
      break;
    if (slot == (id & 15)) {
      // An unused slot is stored with length 0, so an empty string is reported as missing.
      if (length == 0)
        break;
      return StoredString { data + at, length };
    }
    at += length * 2;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return std::nullopt;
}

}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax)
try {
  if (!buffer || bufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<StoredString> found = find_string(instance, id);
  if (!found) {
    if (bufferMax > 0)
      buffer[0] = 0;
    return 0;
  }
  // With a size of 0, `buffer` is really the address of a pointer, which receives the location of
  // the stored string. That string has no terminator, so the caller needs the returned length.
  if (bufferMax == 0) {
    const WCHAR* units = reinterpret_cast<const WCHAR*>(found->units);
    std::memcpy(buffer, &units, sizeof units);
    return int(found->length);
  }
  // Leaves room for the terminator: a size of 10 takes at most 9 units, and a size of 1 gives an
  // empty string and returns 0.
  size_t copied = found->length < size_t(bufferMax - 1) ? found->length : size_t(bufferMax - 1);
  std::memcpy(buffer, found->units, copied * 2);
  buffer[copied] = 0;
  return int(copied);
} catch (...) {
  return platform::api_failure<int>(0);
}
