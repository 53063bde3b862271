// FindResourceW and friends. An HRSRC names one entry of one module; the same
// entry always gets the same handle, so finding it again does not allocate.
// LoadResource hands back that same handle as the HGLOBAL.
#include "platform/core/api_boundary.h"
#include "platform/core/handle_table.h"
#include "platform/kernel/module.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32/resources.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace resources {
namespace {

// Hands out HRSRC handles for resources and resolves them back to bytes in the module's blob. A
// handle stores only a module value and a directory index, never a pointer, so each use goes
// through module_resources again and yields nothing once the module is freed. Lookups run from
// find_resource to a parsed directory cached per module; FindResourceW then turns the result into
// a handle. Handles, the handle cache and parsed directories are process-wide and are purged of
// freed modules when a new module is first seen.
struct ResourceRef {
  uint64_t module { 0 };
  size_t index { 0 };
};

using ResourceTable = platform::HandleTable<ResourceRef, platform::HandleKind::Resource>;

ResourceTable& resource_handles()
{
  static ResourceTable table;
  return table;
}

std::map<std::pair<uint64_t, size_t>, uint64_t>& handle_cache()
{
  static std::map<std::pair<uint64_t, size_t>, uint64_t> cache;
  return cache;
}

HRSRC handle_for(const FoundResource& found)
{
  // A pair seen for the first time starts at 0 and gets a handle below. If allocation fails the
  // slot holds 0 again, so a later call retries.
  uint64_t& cached = handle_cache()[{ found.module, found.index }];
  if (!resource_handles().find(cached)) {
    ResourceRef* ref = nullptr;
    cached = resource_handles().allocate(&ref);
    if (!cached)
      return nullptr;
    *ref = { found.module, found.index };
  }
  return platform::handle_cast<HRSRC>(cached);
}

const ResourceEntry* entry_of(uint64_t handle)
{
  const ResourceRef* ref = resource_handles().find(handle);
  return ref ? resource_entry(ref->module, ref->index) : nullptr;
}

// Each module's directory, keyed by the module's handle value (a released
// module's slot comes back under another value) and by its blob.
struct ParsedModule {
  const unsigned char* blob { nullptr };
  size_t size { 0 };
  bool parsed { false };
  ResourceDirectory directory;
};

std::unordered_map<uint64_t, ParsedModule>& parsed_modules()
{
  static std::unordered_map<uint64_t, ParsedModule> modules;
  return modules;
}

}

const ResourceDirectory* module_resources(HINSTANCE module)
{
  uint64_t value = platform::handle_value(module);
  std::optional<std::span<const unsigned char>> blob = kernel::module_blob(module);
  if (!blob) {
    // The parsed entries point into the blob, so they are dropped as soon as the module is gone.
    parsed_modules().erase(value);
    return nullptr;
  }
  // Seeing a module for the first time, drop what freed ones left.
  if (!parsed_modules().contains(value)) {
    // Both purges run before the new module is inserted and before a reference into the map is
    // taken. They test modules through module_released, which asks the kernel layer directly and
    // so does not re-enter this function.
    std::erase_if(parsed_modules(), [](const auto& entry) { return module_released(entry.first); });
    forget_released_modules(handle_cache(), [](uint64_t handle) { resource_handles().release(handle); });
  }
  ParsedModule& parsed = parsed_modules()[value];
  // Parses again when the same module value comes with a different blob, since old entries would
  // point into the former one. A malformed blob is remembered as well, so it is not parsed on
  // every lookup. Pointers to entries hold until the next parse or erase for this module.
  if (!parsed.parsed || parsed.blob != blob->data() || parsed.size != blob->size()) {
    parsed.blob = blob->data();
    parsed.size = blob->size();
    parsed.parsed = true;
    parsed.directory = ResourceDirectory::parse(blob->data(), blob->size());
  }
  return &parsed.directory;
}

std::optional<FoundResource> find_resource(HINSTANCE module, const ResourceId& type, const ResourceId& name)
{
  if (!module)
    module = kernel::program_module();
  const ResourceDirectory* directory = module_resources(module);
  if (!directory || !directory->valid()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  std::optional<size_t> index = directory->find(type, name);
  if (!index) {
    // Tells the two failures apart: if some entry has the type, only the name is missing;
    // otherwise the type itself is.
    bool type_present = false;
    for (const ResourceEntry& entry : directory->entries())
      type_present = type_present || entry.type.matches(type);
    SetLastError(type_present ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  // Stores the value of the resolved module, so a null instance and the program's own handle share
  // the same cache keys.
  return FoundResource { platform::handle_value(module), *index, &directory->entries()[*index] };
}

std::optional<FoundResource> find_resource(HINSTANCE module, LPCWSTR type, LPCWSTR name)
{
  std::optional<ResourceId> type_id = resource_id_from_api(type);
  std::optional<ResourceId> name_id = resource_id_from_api(name);
  if (!type_id || !name_id) {
    // When both identifiers are unusable, the type's error is the one reported.
    SetLastError(!type_id ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  return find_resource(module, *type_id, *name_id);
}

std::optional<ResourceBytes> loaded_resource_bytes(const void* value)
{
  // `value` is only looked up as a number and never dereferenced, so callers may pass an ordinary
  // pointer to find out whether it is a resource handle.
  const ResourceEntry* entry = entry_of(uint64_t(uintptr_t(value)));
  if (!entry)
    return std::nullopt;
  return ResourceBytes { entry->data, entry->size };
}

bool module_released(uint64_t module) { return !kernel::module_blob(platform::handle_cast<HINSTANCE>(module)); }

const ResourceEntry* resource_entry(uint64_t module, size_t index)
{
  const ResourceDirectory* directory = module_resources(platform::handle_cast<HINSTANCE>(module));
  // The index may come from an old handle, so it is checked against the directory as it is parsed
  // now.
  if (!directory || index >= directory->entries().size())
    return nullptr;
  return &directory->entries()[index];
}

}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
try {
  std::optional<resources::FoundResource> found = resources::find_resource(module, type, name);
  return found ? resources::handle_for(*found) : nullptr;
} catch (...) {
  return platform::api_failure<HRSRC>(nullptr);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
try {
  // The module argument is ignored here and in SizeofResource, because the handle already names
  // its module.
  if (!resources::entry_of(platform::handle_value(resource))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return resource;
} catch (...) {
  return platform::api_failure<HGLOBAL>(nullptr);
}

LPVOID LockResource(HGLOBAL resource)
try {
  const resources::ResourceEntry* entry = resources::entry_of(platform::handle_value(resource));
  // The pointer leads straight into the module's blob, not to a copy. The cast only satisfies the
  // API's return type; the bytes belong to the module.
  return entry ? const_cast<uint8_t*>(entry->data) : nullptr;
} catch (...) {
  return platform::api_failure<LPVOID>(nullptr);
}

DWORD SizeofResource(HMODULE, HRSRC resource)
try {
  const resources::ResourceEntry* entry = resources::entry_of(platform::handle_value(resource));
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return DWORD(entry->size);
} catch (...) {
  return platform::api_failure<DWORD>(0);
}
