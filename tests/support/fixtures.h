// Small fixtures shared by the program's tests.
#pragma once

#include "platform/device/image_file.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace testenv {

// A busy picture (every pixel differs from its neighbours) so that any
// misplaced pixel of a stretch shows.
device::Image patternImage(int width, int height, uint32_t seed);

// Writes a registry file holding the settings key with these DWORD values.
void writeSettingsFile(const std::filesystem::path& deviceFolder, const std::map<std::string, uint32_t>& dwords,
    const std::string& extraLines = "");

}
