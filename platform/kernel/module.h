// The modules of the one process: the program itself, with the resources
// compiled into it, and any library the device provides. Each is a handle
// of kind Module holding its resource blob, which the resources layer reads.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace kernel {

// The device compares module names by file name without its extension, so
// "coredll", "coredll.dll" and "\Windows\COREDLL.DLL" are one module.
std::u16string_view base_name(std::u16string_view path);

// The program's own path on the device.
inline constexpr char16_t PROGRAM_PATH[] = u"\\Program Files\\Vitrelo\\Vitrelo.exe";

// Registers the program's module with its resource blob (which must outlive
// it) and returns its instance handle. Registering the same blob again gives
// the same handle; another blob replaces the program's module, and handles
// of the old one go stale.
HINSTANCE register_program_module(const unsigned char* resources, size_t size);

// A further module under that device path (a library); blob may be null.
HINSTANCE register_module(std::u16string path, const unsigned char* resources, size_t size);
// The handle and every handle of its resources go stale.
bool release_module(HINSTANCE module);

// The program's module, or none before it is registered.
HINSTANCE program_module();

// The module's resource blob (empty when it has none); nothing for a handle
// that names no module.
std::optional<std::span<const unsigned char>> module_blob(HINSTANCE module);

}
