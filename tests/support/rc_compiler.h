// Compiles a resource script with the project's resource compiler, so tests
// read what the compiler really writes.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

namespace testenv {

// The binary resource file for the script (written without preprocessing:
// numbers, not names); the test fails when the compiler does.
std::vector<unsigned char> compileResources(const std::string& script);

// The compiled script registered as a library module of the device; the
// bytes stay alive until the process ends.
HINSTANCE resourceModule(const std::string& script);

}
