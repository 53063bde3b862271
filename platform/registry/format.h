// The registry file: the text format of the registry files of the
// compatibility layer we follow ("WINE REGISTRY Version 2").
#pragma once

#include "platform/registry/tree.h"

#include <optional>
#include <string>
#include <string_view>

namespace registry {

struct ParseResult {
  std::optional<Tree> tree; // set when the text parsed
  int line { 0 };           // otherwise the line at fault (1-based) and why
  std::string reason;
};

// A file the device writes names it in its header and ends with a closing
// line (both comments to other readers), so a file cut short at a line's end
// is seen as damaged. A file without that header line is taken as it is.
inline constexpr std::string_view device_header_line = ";; Saved by the device; its last line is \";; End of the registry\"";
inline constexpr std::string_view closing_line = ";; End of the registry";

ParseResult parse_registry(std::string_view text);
std::string write_registry(const Tree& tree);

}
