// The device's help viewer, \Windows\PegHelp.exe: its command line
// "file:NAME.htm" (maybe with "#topic") names a page in \Windows. The page
// is shown in the viewer's window on the device's screen (which the shell
// installs) and, where the device's configuration asks for it, in the
// host's browser; each showing, and each failure to show, goes to the
// device log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kernel {

inline constexpr char16_t HELP_VIEWER_PATH[] = u"\\Windows\\PegHelp.exe";

struct HelpPage {
  std::u16string device_path; // \Windows\Name.htm, spelled as the file system has it
  std::filesystem::path host_path;
  std::string fragment; // what followed "#", without it
};

// The page that "NAME.htm" or "NAME.htm#topic" names in \Windows, when it
// exists; else none and, in `problem`, why not (for the log).
std::optional<HelpPage> find_help_page(std::u16string_view name, std::string& problem);

// The viewer's window: shows the page on the device's screen.
using HelpWindow = void (*)(const HelpPage& page);
void set_help_window(HelpWindow show);

void run_help_viewer(std::u16string_view command_line);

}
