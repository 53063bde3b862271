// The script as the tool reads it, from a file or standard input, one line
// at a time: once to check it before the device comes up, and again as it
// runs, so that no more than a line is held at once. Input that cannot be
// read twice (a pipe, a terminal) is copied to a temporary file while it is
// checked.
#pragma once

#include "tools/vitrelo-device/script.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace device_tool {

class ScriptFile final : public EventSource {
public:
  // `path`: none or "-" for standard input. Stylus points must lie on `screen`.
  ScriptFile(const std::optional<std::string>& path, ScreenSize screen);

  // Names the script in messages.
  const std::string& name() const { return m_name; }

  // Reads the whole script; false, with error() set, when a line is
  // malformed or the script cannot be read. Afterwards next() starts again
  // at the first line.
  bool check();

  std::optional<Event> next() override;
  const std::optional<ScriptError>& error() const override { return m_error; }
  bool starts_program() const override { return m_starts_program; }

private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  using File = std::unique_ptr<std::FILE, Closer>;

  bool read_line(std::FILE* file);
  void fail_to_read(int error);
  bool start_again();

  std::string m_name;
  ScreenSize m_screen;
  File m_opened;                   // the script's own file; none for standard input
  std::FILE* m_input { nullptr };  // what check() reads
  File m_copy;                     // the copy of input that cannot be read twice
  std::FILE* m_replay { nullptr }; // what next() reads
  std::string m_line;
  int m_line_number { 0 };
  LineParser m_parser;
  bool m_starts_program { false };
  std::optional<ScriptError> m_error;
};

}
