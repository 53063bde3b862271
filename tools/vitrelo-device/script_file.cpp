/*
 * Reads a script twice, first to validate it whole and then to hand out its events. next() yields
 * nothing until check() has succeeded, because only then does start_again() set the stream it
 * reads. Both passes share the line counter and the parser, so these are reset in between.
 */
#include "tools/vitrelo-device/script_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace device_tool {
namespace {

bool is_regular_file(std::FILE* file)
{
  struct stat status;
  return ::fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

}

ScriptFile::ScriptFile(const std::optional<std::string>& path, ScreenSize screen)
    : m_screen(screen)
    , m_parser(screen)
{
  if (!path || *path == "-") {
    m_name = "the script on standard input";
    m_input = stdin;
    return;
  }
  m_name = "script " + *path;
  m_opened.reset(std::fopen(path->c_str(), "rb"));
  if (!m_opened)
    fail_to_read(errno);
  m_input = m_opened.get();
}

bool ScriptFile::check()
{
  if (m_error)
    return false;
  // Standard input redirected from a regular file can be rewound like a named file, so only other
  // input is copied.
  if (!is_regular_file(m_input)) {
    m_copy.reset(std::tmpfile());
    if (!m_copy) {
      fail_to_read(errno);
      return false;
    }
  }
  while (read_line(m_input)) {
    m_parser.parse(m_line);
    if (m_parser.error()) {
      m_error = m_parser.error();
      return false;
    }
    if (m_copy && (std::fwrite(m_line.data(), 1, m_line.size(), m_copy.get()) != m_line.size()
            || std::fputc('\n', m_copy.get()) == EOF)) {
      fail_to_read(errno);
      return false;
    }
  }
  if (m_error)
    return false;
  // Taken now, because start_again() replaces the parser that holds the answer.
  m_starts_program = m_parser.starts_program();
  return start_again();
}

std::optional<Event> ScriptFile::next()
{
  if (!m_replay)
    return std::nullopt;
  while (read_line(m_replay)) {
    std::optional<Event> event = m_parser.parse(m_line);
    if (m_parser.error())
      m_error = m_parser.error();
    if (event || m_error)
      return event;
  }
  m_replay = nullptr;
  return std::nullopt;
}

bool ScriptFile::start_again()
{
  m_replay = m_copy ? m_copy.get() : m_input;
  // fwrite may only have filled the buffer, so a full disk can first show at this flush.
  if ((m_copy && std::fflush(m_replay) != 0) || std::fseek(m_replay, 0, SEEK_SET) != 0) {
    fail_to_read(errno);
    m_replay = nullptr;
    return false;
  }
  m_line_number = 0;
  m_parser = LineParser(m_screen);
  return true;
}

// One line, without its line end, into m_line; false at the end of the
// input and when it cannot be read (error() then says why).
bool ScriptFile::read_line(std::FILE* file)
{
  m_line.clear();
  int c;
  while ((c = getc_unlocked(file)) != EOF && c != '\n')
    m_line.push_back(char(c));
  if (std::ferror(file)) {
    fail_to_read(errno);
    return false;
  }
  // A last line without a line end still counts: "a\nb" and "a\nb\n" both give two lines.
  if (c == EOF && m_line.empty())
    return false;
  ++m_line_number;
  return true;
}

void ScriptFile::fail_to_read(int error)
{
  m_error = ScriptError { m_line_number + 1, "", std::strerror(error), true };
}

}
