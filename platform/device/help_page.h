// The program's help page, \Windows\Vitrelo.htm, as the device ships it
// (built from docs/Vitrelo.htm).
#pragma once

#include <string>
#include <string_view>

namespace device {

std::string_view help_page_text();

// Puts the page into the opened Windows folder when it is not there, or
// when the copy there is one the device installed (its time is the install
// stamp) and differs: a page someone changed, or saved in another case, is
// left alone, and so is a link in its place. `windows_path` names the
// folder in messages.
void install_help_page(int windows_folder, const std::string& windows_path);

// The modification time an installed page carries.
inline constexpr long HELP_PAGE_STAMP = 946684800; // 2000-01-01 00:00:00 UTC

}
