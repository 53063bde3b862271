#include "platform/kernel/libraries.h"

#include "platform/core/api_boundary.h"
#include "platform/core/handle_table.h"
#include "platform/kernel/module.h"
#include "platform/kernel/wide_string.h"

#include <map>
#include <optional>
#include <vector>

namespace kernel {
namespace {

struct Export {
  std::u16string name;
  FARPROC address { nullptr };
};

struct DeviceLibrary {
  std::u16string path;
  std::vector<Export> exports;
};

std::vector<DeviceLibrary>& catalogue()
{
  static std::vector<DeviceLibrary> libraries;
  return libraries;
}

struct Loads {
  unsigned count { 0 };
  bool brought_in { false }; // LoadLibraryW made the module
};

// By module handle value. Handle values carry a generation, so the count of
// a released module never passes to a new one.
std::map<uint64_t, Loads>& loads()
{
  static std::map<uint64_t, Loads> counts;
  return counts;
}

DeviceLibrary* find_library(std::u16string_view name)
{
  std::u16string_view wanted = base_name(name);
  for (DeviceLibrary& library : catalogue())
    if (equal_ignoring_case(base_name(library.path), wanted))
      return &library;
  return nullptr;
}

// The module's path; nothing for a handle that names no module (none
// included, which GetModuleFileNameW takes as the program).
std::optional<std::u16string> module_path(HMODULE module)
{
  if (!module)
    return std::nullopt;
  WCHAR path[MAX_PATH] = {};
  DWORD error = GetLastError();
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  SetLastError(error);
  if (length == 0)
    return std::nullopt;
  return std::u16string(path, length);
}

bool is_module(HMODULE module) { return module_path(module).has_value(); }

}

void provide_export(std::u16string_view library_path, std::u16string_view name, FARPROC address)
{
  DeviceLibrary* library = find_library(library_path);
  if (!library)
    library = &catalogue().emplace_back(DeviceLibrary { std::u16string(library_path), {} });
  for (Export& entry : library->exports)
    if (entry.name == name) {
      entry.address = address;
      return;
    }
  library->exports.push_back({ std::u16string(name), address });
}

unsigned library_loads(HMODULE module)
{
  auto found = loads().find(platform::handle_value(module));
  return found != loads().end() && is_module(module) ? found->second.count : 0;
}

}

// A module already in the process (the program, or a library loaded before)
// is handed out again with one more load; a device library comes in as a
// new module on its first load.
HMODULE LoadLibraryW(LPCWSTR fileName)
try {
  std::u16string_view name = kernel::wide_view(fileName);
  if (kernel::base_name(name).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HMODULE module = GetModuleHandleW(fileName);
  bool brought_in = false;
  if (!module) {
    kernel::DeviceLibrary* library = kernel::find_library(name);
    if (!library) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    module = kernel::register_module(library->path, nullptr, 0);
    if (!module) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    brought_in = true;
  }
  kernel::Loads& entry = kernel::loads()[platform::handle_value(module)];
  entry.count += 1;
  entry.brought_in = entry.brought_in || brought_in;
  return module;
} catch (...) {
  return platform::api_failure<HMODULE>(nullptr);
}

// The last FreeLibrary of a library that LoadLibraryW brought in releases
// its module, so its handle goes stale. Other modules (the program) stay.
BOOL FreeLibrary(HMODULE module)
try {
  if (!kernel::is_module(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto found = kernel::loads().find(platform::handle_value(module));
  if (found == kernel::loads().end())
    return TRUE;
  if (--found->second.count > 0)
    return TRUE;
  bool brought_in = found->second.brought_in;
  kernel::loads().erase(found);
  if (brought_in)
    kernel::release_module(module);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

// Entry points are found by name, case-sensitively; the device's libraries
// export none by ordinal.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName)
try {
  if (!kernel::is_module(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (IS_INTRESOURCE(procName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  std::u16string_view name(procName);
  if (const kernel::DeviceLibrary* library = kernel::find_library(*kernel::module_path(module)))
    for (const kernel::Export& entry : library->exports)
      if (entry.name == name && entry.address)
        return entry.address;
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
} catch (...) {
  return platform::api_failure<FARPROC>(0);
}
