// Where a link of a help page leads: to a place in the same page, to
// another page of \Windows, or outside, where the viewer does not go (the
// network, other folders, other schemes).
#pragma once

#include <string>

namespace shell {

struct HelpLink {
  enum class Kind { SamePage, WindowsPage, Outside };
  Kind kind { Kind::Outside };
  std::u16string page;  // WindowsPage: the file name in \Windows, maybe with "#topic"
  std::string fragment; // SamePage: the topic, without "#"
};

// "#topic", "Name.htm", "Name.htm#topic", "file:Name.htm",
// "\Windows\Name.htm" and "file:\Windows\Name.htm" (either slash, any
// case) stay on the device; everything else is outside.
HelpLink resolve_help_link(const std::string& href);

}
