#include "platform/kernel/help_viewer.h"

#include "platform/device/device.h"
#include "platform/device/event_log.h"
#include "platform/device/printable.h"
#include "platform/kernel/device_path.h"
#include "platform/kernel/utf.h"
#include "platform/kernel/wide_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kernel {
namespace {

constexpr std::u16string_view FILE_PREFIX = u"file:";
constexpr std::u16string_view PAGE_EXTENSION = u".htm";

struct PageRequest {
  std::u16string name;  // NAME.htm
  std::string fragment; // what follows "#", without it
};

bool is_topic_character(char16_t unit)
{
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
      || unit == u'-' || unit == u'_' || unit == u'.';
}

// "file:NAME.htm" or "file:NAME.htm#topic": a plain file name, so that the
// page is always one in \Windows.
std::optional<PageRequest> parse_request(std::u16string_view command_line)
{
  if (command_line.size() < FILE_PREFIX.size() || !equal_ignoring_case(command_line.substr(0, FILE_PREFIX.size()), FILE_PREFIX))
    return std::nullopt;
  std::u16string_view rest = command_line.substr(FILE_PREFIX.size());
  PageRequest request;
  size_t hash = rest.find(u'#');
  if (hash != std::u16string_view::npos) {
    for (char16_t unit : rest.substr(hash + 1)) {
      if (!is_topic_character(unit))
        return std::nullopt;
      request.fragment.push_back(char(unit));
    }
    rest = rest.substr(0, hash);
  }
  bool htm = rest.size() > PAGE_EXTENSION.size()
      && equal_ignoring_case(rest.substr(rest.size() - PAGE_EXTENSION.size()), PAGE_EXTENSION);
  if (!htm || !is_plain_file_name(rest))
    return std::nullopt;
  request.name = rest;
  return request;
}

bool browser_allowed()
{
  if (const char* choice = std::getenv("VITRELO_HOST_BROWSER"); choice && *choice)
    return std::strcmp(choice, "0") != 0;
  return device::config().host_browser;
}

bool display_exists()
{
  for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY" })
    if (const char* value = std::getenv(name); value && *value)
      return true;
  return false;
}

// A file: URL of the host path, every byte outside the unreserved set and
// "/" percent-encoded.
std::string file_url(const std::string& path, const std::string& fragment)
{
  static const char HEX[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c))
      url.push_back(char(c));
    else
      url += { '%', HEX[c >> 4], HEX[c & 15] };
  }
  if (!fragment.empty())
    url += "#" + fragment;
  return url;
}

// xdg-open, executed directly from an argument vector, in a grandchild that
// nobody waits for: the device goes on at once and leaves no zombie.
bool spawn_browser(const std::string& url)
{
  pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    setsid();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = { program, argument.data(), nullptr };
    pid_t opener = 0;
    int result = posix_spawnp(&opener, program, &actions, nullptr, argv, environ);
    _exit(result == 0 ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}

void run_help_viewer(std::u16string_view command_line)
{
  std::optional<PageRequest> request = parse_request(command_line);
  if (!request) {
    device::log_note("help viewer: \"" + device::loggable(command_line) + "\" names no help page in \\Windows");
    return;
  }
  std::string page = "\\Windows\\" + device::loggable(request->name);
  DevicePath path { { u"Windows", request->name } };
  Location where;
  if (locate(path, where) != ERROR_SUCCESS || !where.entry || !S_ISREG(where.entry->info.st_mode)) {
    device::log_note("help viewer: " + page + " does not exist");
    return;
  }
  page = "\\Windows\\" + device::loggable(where.entry->device_name);
  if (!browser_allowed()) {
    device::log_note("help viewer: shows " + page + " (the host's browser is not used on this device)");
    return;
  }
  if (!display_exists()) {
    device::log_note("help viewer: shows " + page + " (no display for the host's browser)");
    return;
  }
  std::error_code error;
  std::filesystem::path host_page = std::filesystem::absolute(where.folder_path / where.host_name, error);
  std::string url = file_url(host_page.string(), request->fragment);
  bool opened = spawn_browser(url);
  device::log_note("help viewer: shows " + page + (opened ? " in the host's browser" : " (xdg-open could not be started)"));
}

}
