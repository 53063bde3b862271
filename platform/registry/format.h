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

ParseResult parse_registry(std::string_view text);
std::string write_registry(const Tree& tree);

}
