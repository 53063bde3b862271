// A session script: one event a line. The parser reads the script a line at
// a time and gives each event the number of the line it came from.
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
  bool unreadable { false }; // the script could not be read at this line: `reason` says why
};

struct ScreenSize {
  int width { 0 };
  int height { 0 };
};

// Parses a script one line at a time, keeping only what later lines need.
// With a screen size, stylus points must lie on the screen.
class LineParser {
public:
  explicit LineParser(std::optional<ScreenSize> screen = std::nullopt);

  // The event of the next line; none for a blank or comment line, and for a
  // malformed line, which error() then describes (later lines are ignored).
  std::optional<Event> parse(std::string_view line);
  const std::optional<ScriptError>& error() const { return m_error; }
  // Whether a line so far launches the program or presses a button.
  bool starts_program() const { return m_starts_program; }

private:
  std::optional<ScreenSize> m_screen;
  int m_line_number { 0 };
  std::optional<int> m_launch_line;
  bool m_starts_program { false };
  std::optional<ScriptError> m_error;
};

struct ParsedScript {
  std::vector<Event> events;
  std::optional<ScriptError> error; // the first malformed line; events are then incomplete
};

ParsedScript parse_script(std::string_view text);

// Where the runner takes its events from, one at a time.
class EventSource {
public:
  virtual ~EventSource() = default;
  // The next event; none at the end, or at a line that is malformed or
  // cannot be read, which error() then describes.
  virtual std::optional<Event> next() = 0;
  virtual const std::optional<ScriptError>& error() const = 0;
  // Whether a line launches the program or presses a button.
  virtual bool starts_program() const = 0;
};

// Events parsed beforehand.
class EventList final : public EventSource {
public:
  explicit EventList(std::vector<Event> events);
  std::optional<Event> next() override;
  const std::optional<ScriptError>& error() const override { return m_error; }
  bool starts_program() const override;

private:
  std::vector<Event> m_events;
  size_t m_next { 0 };
  std::optional<ScriptError> m_error;
};

}
