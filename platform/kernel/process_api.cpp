// CreateProcessW: the device starts only programs it has, each run by the
// device itself; nothing is handed to a host shell. Every start goes to the
// device log with its command line.
#include "platform/core/api_boundary.h"
#include "platform/device/event_log.h"
#include "platform/device/printable.h"
#include "platform/kernel/device_path.h"
#include "platform/kernel/help_viewer.h"
#include "platform/kernel/kernel_objects.h"
#include "platform/kernel/utf.h"
#include "platform/kernel/wide_string.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

struct KnownProgram {
  std::u16string_view path;
  void (*run)(std::u16string_view command_line);
};

const KnownProgram KNOWN_PROGRAMS[] = {
  { kernel::HELP_VIEWER_PATH, kernel::run_help_viewer },
};

// A program named without a folder is looked for in \Windows, and a name
// without an extension gets ".exe", as the platform does.
std::optional<std::u16string> program_path(const char16_t* name)
{
  kernel::DevicePath parsed;
  if (kernel::parse_device_path(name, kernel::Wildcards::Refused, parsed) != ERROR_SUCCESS || parsed.components.empty())
    return std::nullopt;
  std::u16string_view text = kernel::wide_view(name);
  bool bare = parsed.components.size() == 1 && text.front() != u'\\' && text.front() != u'/';
  if (bare)
    parsed.components.insert(parsed.components.begin(), u"Windows");
  if (parsed.components.back().find(u'.') == std::u16string::npos)
    parsed.components.back() += u".exe";
  std::u16string path;
  for (const std::u16string& component : parsed.components)
    path += u"\\" + component;
  return path;
}

const KnownProgram* find_program(std::u16string_view path)
{
  for (const KnownProgram& program : KNOWN_PROGRAMS)
    if (kernel::equal_ignoring_case(program.path, path))
      return &program;
  return nullptr;
}

// Without an application name the program is the command line's first
// word (in quotes when it holds blanks); the rest, after one blank, is the
// program's command line.
void split_command_line(std::u16string_view line, std::u16string& program, std::u16string& arguments)
{
  size_t end;
  if (!line.empty() && line.front() == u'"') {
    end = line.find(u'"', 1);
    program = line.substr(1, end == std::u16string_view::npos ? std::u16string_view::npos : end - 1);
    end = end == std::u16string_view::npos ? line.size() : end + 1;
  } else {
    end = std::min(line.find(u' '), line.size());
    program = line.substr(0, end);
  }
  arguments = end < line.size() ? line.substr(end + 1) : std::u16string_view();
}

DWORD& last_process_id()
{
  static DWORD id = 0x1000;
  return id;
}

HANDLE new_process_object(bool is_thread, DWORD id)
{
  kernel::ProcessObject* object = nullptr;
  uint64_t value = kernel::process_objects().allocate(&object);
  if (object)
    *object = kernel::ProcessObject { is_thread, id };
  return platform::handle_cast<HANDLE>(value);
}

BOOL fail(DWORD error)
{
  SetLastError(error);
  return FALSE;
}

}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
    DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION processInformation)
try {
  if (processInformation)
    std::memset(processInformation, 0, sizeof *processInformation);
  std::u16string name, arguments;
  if (applicationName) {
    name = applicationName;
    arguments = kernel::wide_view(commandLine);
  } else if (commandLine) {
    split_command_line(kernel::wide_view(commandLine), name, arguments);
  } else {
    return fail(ERROR_INVALID_PARAMETER);
  }
  std::optional<std::u16string> path = program_path(name.c_str());
  const KnownProgram* program = path ? find_program(*path) : nullptr;
  if (!program) {
    device::log_note(path ? "no program " + device::loggable(*path) + " on this device: nothing started"
                          : std::string("no program of that name on this device: nothing started"));
    return fail(ERROR_FILE_NOT_FOUND);
  }
  device::log_program_started(program->path, arguments);
  program->run(arguments);
  if (processInformation) {
    DWORD id = last_process_id() += 4;
    processInformation->hProcess = new_process_object(false, id);
    processInformation->hThread = new_process_object(true, id + 2);
    processInformation->dwProcessId = id;
    processInformation->dwThreadId = id + 2;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
