/*
 * Keeps the modules of the process in one handle table and answers the API's module queries from
 * it. Registration stores a path and a borrowed pointer to the resources in a table entry, and
 * callers hold that entry's handle value as their HINSTANCE or HMODULE. A single value kept beside
 * the table marks which entry is the program, and queries with a null name or null instance go
 * through it.
 */
#include "platform/kernel/module.h"

#include "platform/core/api_boundary.h"
#include "platform/core/handle_table.h"
#include "platform/kernel/wide_string.h"
#include "platform/win32/kernel.h"

namespace kernel {
namespace {

struct Module {
  std::u16string path;
  const unsigned char* blob { nullptr };
  size_t size { 0 };
};

using ModuleTable = platform::HandleTable<Module, platform::HandleKind::Module>;

ModuleTable& modules()
{
  static ModuleTable table;
  return table;
}

// Zero stands for no program module. Being a handle value and not a pointer, it is looked up in
// the table again at each use.
uint64_t& program_value()
{
  static uint64_t value = 0;
  return value;
}

}

std::u16string_view base_name(std::u16string_view path)
{
  // The folder goes first, so that a dot in a folder name is not taken for the extension:
  // "\v1.2\tool" gives "tool". Only the last dot counts after that, so "a.b.dll" gives "a.b". The
  // result points into the caller's text.
  size_t slash = path.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos)
    path.remove_prefix(slash + 1);
  size_t dot = path.find_last_of(u'.');
  return dot == std::u16string_view::npos ? path : path.substr(0, dot);
}

HINSTANCE register_module(std::u16string path, const unsigned char* resources, size_t size)
{
  Module* module = nullptr;
  uint64_t value = modules().allocate(&module);
  if (!value)
    return nullptr;
  module->path = std::move(path);
  module->blob = resources;
  module->size = size;
  return platform::handle_cast<HINSTANCE>(value);
}

HINSTANCE register_program_module(const unsigned char* resources, size_t size)
{
  if (Module* current = modules().find(program_value())) {
    // The same blob means the same address and size; the bytes are not compared.
    if (current->blob == resources && current->size == size)
      return platform::handle_cast<HINSTANCE>(program_value());
    release_module(platform::handle_cast<HINSTANCE>(program_value()));
  }
  HINSTANCE instance = register_module(PROGRAM_PATH, resources, size);
  program_value() = platform::handle_value(instance);
  return instance;
}

bool release_module(HINSTANCE instance)
{
  Module* module = modules().find(instance);
  if (!module)
    return false;
  *module = Module {};
  if (platform::handle_value(instance) == program_value())
    program_value() = 0;
  return modules().release(instance);
}

HINSTANCE program_module()
{
  return modules().find(program_value()) ? platform::handle_cast<HINSTANCE>(program_value()) : nullptr;
}

std::optional<std::span<const unsigned char>> module_blob(HINSTANCE instance)
{
  Module* module = modules().find(instance);
  if (!module)
    return std::nullopt;
  return module->blob ? std::span<const unsigned char>(module->blob, module->size) : std::span<const unsigned char> {};
}

}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
try {
  if (!moduleName) {
    if (HINSTANCE program = kernel::program_module())
      return program;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::u16string_view wanted = kernel::base_name(moduleName);
  HMODULE found = nullptr;
  kernel::modules().for_each([&](uint64_t value, const kernel::Module& module) {
    // The first match in table order wins when several modules share a base name.
    if (!found && kernel::equal_ignoring_case(kernel::base_name(module.path), wanted))
      found = platform::handle_cast<HMODULE>(value);
  });
  if (!found)
    SetLastError(ERROR_MOD_NOT_FOUND);
  return found;
} catch (...) {
  return platform::api_failure<HMODULE>(nullptr);
}

DWORD GetModuleFileNameW(HMODULE instance, LPWSTR fileName, DWORD size)
try {
  const kernel::Module* module = kernel::modules().find(instance ? instance : kernel::program_module());
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Too small a buffer gets as much as fits before the terminator, and the
  // result is the buffer's size.
  const std::u16string& path = module->path;
  // Equal lengths are already too small, because the terminator needs a unit: an 8-unit path with
  // size 8 yields 7 units and returns 8, while size 9 takes it whole.
  if (path.size() >= size) {
    path.copy(fileName, size - 1);
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  path.copy(fileName, path.size());
  fileName[path.size()] = 0;
  return DWORD(path.size());
} catch (...) {
  return platform::api_failure<DWORD>(0);
}
