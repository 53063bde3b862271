/*
 * Turns a help command line into a page on the host's disk and passes it to the displays that are
 * configured. run_help_viewer strips the prefix, find_help_page validates the rest and resolves it
 * through locate, and the resulting HelpPage goes first to the installed window function, then to
 * xdg-open. The window function is shared state: until set_help_window has run, no page appears on
 * the device's screen. Starting the browser takes two forks and a pipe that carries a
 * BrowserReport back. Problems end up in the log, since run_help_viewer returns nothing.
 */
#include "platform/kernel/help_viewer.h"

#include "platform/device/device.h"
#include "platform/device/event_log.h"
#include "platform/device/printable.h"
#include "platform/kernel/device_path.h"
#include "platform/kernel/utf.h"
#include "platform/kernel/wide_string.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fcntl.h>
#include <poll.h>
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
// How long the device waits for xdg-open to say whether it failed; one that
// runs longer is taken as started.
constexpr int BROWSER_GRACE_MS = 1500;

struct PageRequest {
  std::u16string name;  // NAME.htm
  std::string fragment; // what follows "#", without it
};

// Returns a reference so that set_help_window can assign through it; the value is null until then.
HelpWindow& help_window()
{
  static HelpWindow show = nullptr;
  return show;
}

// Only ASCII passes, so parse_request can narrow each unit to char without loss and file_url can
// append the fragment unescaped.
bool is_topic_character(char16_t unit)
{
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
      || unit == u'-' || unit == u'_' || unit == u'.';
}

// "NAME.htm" or "NAME.htm#topic": a plain file name, so that the page is
// always one in \Windows.
std::optional<PageRequest> parse_request(std::u16string_view rest)
{
  PageRequest request;
  // The first "#" splits the request: "Guide.htm#setup" gives "Guide.htm" and "setup". A second
  // "#" lands in the topic and is refused there, while a trailing "#" with nothing after it counts
  // as no topic.
  size_t hash = rest.find(u'#');
  if (hash != std::u16string_view::npos) {
    for (char16_t unit : rest.substr(hash + 1)) {
      if (!is_topic_character(unit))
        return std::nullopt;
      request.fragment.push_back(char(unit));
    }
    rest = rest.substr(0, hash);
  }
  // The strict comparison demands at least one character before the extension, so ".htm" alone is
  // refused and "a.htm" passes.
  bool htm = rest.size() > PAGE_EXTENSION.size()
      && equal_ignoring_case(rest.substr(rest.size() - PAGE_EXTENSION.size()), PAGE_EXTENSION);
  if (!htm || !is_plain_file_name(rest))
    return std::nullopt;
  request.name = rest;
  return request;
}


bool display_exists()
{
  // A variable that is set but empty counts as unset.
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
  // The bytes are taken as unsigned because isalnum and the HEX index need non-negative values. A
  // space becomes "%20", and byte 0xC3 becomes "%C3".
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

// Crosses the pipe as raw bytes between two processes of the same program, so it must stay
// trivially copyable: no strings or pointers.
struct BrowserReport {
  int error { 0 };     // errno of a start that failed, else 0
  int exit_code { 0 }; // xdg-open's, when it ended within the grace
};

// In a grandchild that nobody waits for (so no zombie is left): xdg-open
// started from an argument vector, and its end reported through `report`.
[[noreturn]] void run_browser(const std::string& url, int report)
{
  // The first child exits at once, which lets open_in_browser collect it without delay; the work
  // goes on in the second child, which the system adopts.
  if (fork() != 0)
    _exit(0);
  // A session of its own detaches the browser from the device's terminal, so an interrupt typed
  // there does not reach it.
  setsid();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-open";
  std::string argument = url;
  char* argv[] = { program, argument.data(), nullptr };
  pid_t opener = 0;
  BrowserReport result;
  // posix_spawnp returns the error number instead of setting errno, and looks for the program
  // along PATH.
  result.error = posix_spawnp(&opener, program, &actions, nullptr, argv, environ);
  int status = 0;
  // A death by signal is reported as shells do it: signal 15 gives 143.
  if (result.error == 0 && waitpid(opener, &status, 0) == opener)
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Once the grace is over the read end is closed, so this write fails or ends the process by
  // SIGPIPE; by then nobody needs the report.
  ssize_t written = write(report, &result, sizeof result);
  _exit(written == ssize_t(sizeof result) ? 0 : 1);
}

// Opens the URL in the host's browser; what went wrong, or nothing. The
// device waits a moment for xdg-open: a browser that cannot be started is
// known then, one that keeps running is taken as started.
std::optional<std::string> open_in_browser(const std::string& url)
{
  int ends[2];
  // Close-on-exec keeps both ends out of xdg-open and the browser, which may run long after the
  // report is sent.
  if (pipe2(ends, O_CLOEXEC) != 0)
    return "no pipe for xdg-open (" + std::string(std::strerror(errno)) + ")";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    run_browser(url, ends[1]);
  }
  // With the parent's write end closed, a grandchild that dies without reporting causes a hangup,
  // which wakes poll before the time is up.
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return "xdg-open could not be started (" + std::string(std::strerror(errno)) + ")";
  }
  int status = 0;
  waitpid(child, &status, 0);
  pollfd ready { ends[0], POLLIN, 0 };
  BrowserReport report;
  // A timeout, a hangup without data and a short read all leave `reported` false, and the browser
  // is then taken as started.
  bool reported = poll(&ready, 1, BROWSER_GRACE_MS) == 1 && read(ends[0], &report, sizeof report) == ssize_t(sizeof report);
  close(ends[0]);
  if (!reported)
    return std::nullopt;
  if (report.error != 0)
    return "xdg-open could not be started (" + std::string(std::strerror(report.error)) + ")";
  if (report.exit_code != 0)
    return "xdg-open ended with exit code " + std::to_string(report.exit_code);
  return std::nullopt;
}

void report_failure(const std::string& text)
{
  device::log_note(text);
  std::fprintf(stderr, "%s\n", text.c_str());
}

void show_in_browser(const HelpPage& page, const std::string& shown)
{
  if (!display_exists()) {
    report_failure("help viewer: the host's browser cannot show " + shown + ": no display ($DISPLAY and $WAYLAND_DISPLAY are unset)");
    return;
  }
  std::error_code error;
  // A file: URL needs an absolute path, and host_path may be relative to the working directory.
  std::filesystem::path host_page = std::filesystem::absolute(page.host_path, error);
  std::optional<std::string> problem = open_in_browser(file_url(host_page.string(), page.fragment));
  if (problem)
    report_failure("help viewer: the host's browser cannot show " + shown + ": " + *problem);
  else
    device::log_note("help viewer: opened " + shown + " in the host's browser");
}

}

std::optional<HelpPage> find_help_page(std::u16string_view name, std::string& problem)
{
  std::optional<PageRequest> request = parse_request(name);
  if (!request) {
    problem = "\"" + device::loggable(name) + "\" names no help page in \\Windows";
    return std::nullopt;
  }
  DevicePath path { { u"Windows", request->name } };
  Location where;
  // The regular-file test refuses a folder whose name happens to end in ".htm".
  if (locate(path, where) != ERROR_SUCCESS || !where.entry || !S_ISREG(where.entry->info.st_mode)) {
    problem = "\\Windows\\" + device::loggable(request->name) + " does not exist";
    return std::nullopt;
  }
  // Both paths use the names locate found instead of the requested spelling, so the host path also
  // opens where the host distinguishes case.
  return HelpPage { u"\\Windows\\" + where.entry->device_name, where.folder_path / where.host_name,
    request->fragment };
}

void set_help_window(HelpWindow show) { help_window() = show; }


void run_help_viewer(std::u16string_view command_line)
{
  std::string problem;
  std::optional<HelpPage> page;
  // The prefix is accepted in any case. "file:" alone passes here, but leaves an empty name that
  // parse_request refuses.
  if (command_line.size() < FILE_PREFIX.size() || !equal_ignoring_case(command_line.substr(0, FILE_PREFIX.size()), FILE_PREFIX))
    problem = "\"" + device::loggable(command_line) + "\" names no help page in \\Windows";
  else
    page = find_help_page(command_line.substr(FILE_PREFIX.size()), problem);
  if (!page) {
    device::log_note("help viewer: " + problem);
    return;
  }
  std::string shown = device::loggable(page->device_path);
  const device::DeviceConfig& config = device::config();
  // The configuration must allow the window and a function must be installed; the call below
  // relies on the second half.
  bool on_screen = config.help_window && help_window();
  if (on_screen) {
    device::log_note("help viewer: shows " + shown + " on the device's screen");
    help_window()(*page);
  }
  // The browser does not replace the window: with both available the page is shown twice, and the
  // last note is logged only when neither applies.
  if (config.host_browser)
    show_in_browser(*page, shown);
  else if (!on_screen)
    device::log_note("help viewer: " + shown + " is shown nowhere (this device has neither the viewer's window nor the host's browser)");
}

}
