// The device's help viewer, \Windows\PegHelp.exe: its command line
// "file:NAME.htm" (maybe with "#topic") names a page in \Windows. The page
// is shown in the host's browser when the device allows it and a display
// exists; what the viewer does goes to the device log either way.
#pragma once

#include <string_view>

namespace kernel {

inline constexpr char16_t HELP_VIEWER_PATH[] = u"\\Windows\\PegHelp.exe";

void run_help_viewer(std::u16string_view command_line);

}
