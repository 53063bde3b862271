// Any text parses or is refused with a line; what parses writes back to a
// text that parses to the same file.
#include "platform/registry/format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  registry::ParseResult parsed = registry::parse_registry(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.tree) {
    if (parsed.line < 1 || parsed.reason.empty())
      std::abort();
    return 0;
  }
  std::string written = registry::write_registry(*parsed.tree);
  registry::ParseResult again = registry::parse_registry(written);
  if (!again.tree) {
    std::fprintf(stderr, "written file refused at line %d: %s\n%s\n", again.line, again.reason.c_str(), written.c_str());
    std::abort();
  }
  std::string rewritten = registry::write_registry(*again.tree);
  if (rewritten != written) {
    std::fprintf(stderr, "written:\n%s\nrewritten:\n%s\n", written.c_str(), rewritten.c_str());
    std::abort();
  }
  return 0;
}
