// A session script: one event a line. The parser is a pure function from the
// script's text to its events, each with the number of the line it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device_tool {

enum class EventKind {
  Launch,
  StylusDown,
  StylusMove,
  StylusUp,
  Hold,
  Key,
  Type,
  Button,
  Command,
  Wait,
  Deactivate,
  Help,
  Shot,
};

enum class KeyModifier { None, Control };

struct Event {
  EventKind kind { EventKind::Launch };
  int line { 0 };
  int x { 0 };                  // StylusDown, StylusMove: screen pixels
  int y { 0 };
  uint32_t milliseconds { 0 };  // Hold, Wait
  uint32_t virtual_key { 0 };   // Key
  KeyModifier modifier { KeyModifier::None };
  std::u16string text;          // Type: UTF-16 code units
  int button { 0 };             // Button: 1..5
  uint32_t command_id { 0 };    // Command: 0..65535
  std::string file;             // Shot: ends in .png or .bmp
};

struct ScriptError {
  int line { 0 };
  std::string text;   // the line as written
  std::string reason;
};

struct ParsedScript {
  std::vector<Event> events;
  std::optional<ScriptError> error; // the first malformed line; events are then incomplete
};

ParsedScript parse_script(std::string_view text);

// Whether any event is of this kind.
bool has_event(const std::vector<Event>& events, EventKind kind);

}
