// Any text is a script or a malformed line; the message made of a bad line
// stays short and printable.
#include "tools/vitrelo-device/printable.h"
#include "tools/vitrelo-device/script.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string_view text(reinterpret_cast<const char*>(data), size);
  device_tool::ParsedScript script = device_tool::parse_script(text);
  if (script.error) {
    std::string shown = device_tool::printable_excerpt(script.error->text, 80);
    for (char c : shown)
      if (uint8_t(c) < 0x20 || c == 0x7F)
        std::abort();
  }
  return 0;
}
