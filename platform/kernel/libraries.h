// The libraries the device provides, loaded by name with LoadLibraryW. Each
// is known by its path and the entry points that the layers implementing it
// make known when the device comes up.
#pragma once

#include "platform/win32/kernel.h"

#include <string>
#include <string_view>

namespace kernel {

// Adds an entry point to the device's library at that path (replacing one
// of the same name), making the library loadable.
void provide_export(std::u16string_view library_path, std::u16string_view name, FARPROC address);

// How many times LoadLibraryW has handed out the module and FreeLibrary has
// not yet given it back.
unsigned library_loads(HMODULE module);

}
