/*
 * Builds inputs for tests: a pseudo-random picture that the same seed repeats, and a registry file
 * in Wine's text format.
 */
#include "tests/support/fixtures.h"

#include <cstdio>
#include <fstream>

namespace testenv {

device::Image patternImage(int width, int height, uint32_t seed)
{
  device::Image image { width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3) };
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& channel : image.rgb) {
    state = state * 1664525u + 1013904223u;
    // The low bits of a generator that wraps at 32 bits repeat soon, so the top byte is used.
    channel = uint8_t(state >> 24);
  }
  return image;
}

void writeSettingsFile(const std::filesystem::path& deviceFolder, const std::map<std::string, uint32_t>& dwords,
    const std::string& extraLines)
{
  std::filesystem::create_directories(deviceFolder);
  std::ofstream out(deviceFolder / "system.reg");
  out << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n[SOFTWARE\\\\Tamsford\\\\Vitrelo] 0\n";
  for (const auto& [name, value] : dwords) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", value);
    out << '"' << name << "\"=dword:" << hex << '\n';
  }
  // Lands under the same key as the values above and must bring its own line ends.
  out << extraLines;
}

}
