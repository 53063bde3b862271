// Any text is a script or a malformed line; the message made of a bad line
// stays short and printable. Read a line at a time with a screen size, the
// same text gives the same events, up to a point off the screen.
#include "platform/device/printable.h"
#include "tools/vitrelo-device/script.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check_on_screen(std::string_view text, const device_tool::ParsedScript& script)
{
  device_tool::LineParser parser(device_tool::ScreenSize { 240, 320 });
  size_t next = 0;
  while (!text.empty() && !parser.error()) {
    size_t end = text.find('\n');
    std::optional<device_tool::Event> event = parser.parse(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!event)
      continue;
    if (next >= script.events.size() || script.events[next].line != event->line || event->x >= 240 || event->y >= 320)
      std::abort();
    ++next;
  }
  if (parser.error() && !script.error && parser.error()->reason.find("outside the 240x320 screen") == std::string::npos)
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string_view text(reinterpret_cast<const char*>(data), size);
  device_tool::ParsedScript script = device_tool::parse_script(text);
  if (script.error) {
    std::string shown = device::printable_excerpt(script.error->text, 80);
    for (char c : shown)
      if (uint8_t(c) < 0x20 || c == 0x7F)
        std::abort();
  }
  check_on_screen(text, script);
  return 0;
}
