/*
 * Sorts a link by its text alone, without looking for the file: resolve_help_link strips an
 * optional "file:" and then an optional \Windows folder, and accepts only a bare file name in what
 * is left. From "file:\Windows\A.htm#x" remains "A.htm#x". A link that fails a check keeps the
 * kind Outside it started with.
 */
#include "platform/shell/help_links.h"

#include "platform/core/utf.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace shell {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
  return text.size() >= prefix.size()
      && std::equal(prefix.begin(), prefix.end(), text.begin(),
          [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// "\Windows\" or "/Windows/", any case.
bool starts_with_windows_folder(std::string_view path)
{
  // The folder with both slashes is 9 characters, so the length test must come first for path[8]
  // to exist; the bare folder, with no name after it, does not match.
  return path.size() > 9 && is_separator(path[0]) && starts_with_ignoring_case(path.substr(1), "windows")
      && is_separator(path[8]);
}

}

HelpLink resolve_help_link(const std::string& href)
{
  HelpLink link;
  std::string_view rest = href;
  if (!rest.empty() && rest.front() == '#') {
    link.kind = HelpLink::Kind::SamePage;
    link.fragment = rest.substr(1);
    return link;
  }
  if (starts_with_ignoring_case(rest, "file:"))
    rest.remove_prefix(5);
  if (starts_with_windows_folder(rest))
    rest.remove_prefix(9);
  // What is left must be a file name alone: no scheme, no folder.
  std::string_view name = rest.substr(0, rest.find('#'));
  bool plain = !name.empty() && name.find_first_of(":\\/") == std::string_view::npos && name != "." && name != "..";
  std::optional<std::u16string> page = platform::utf8_to_utf16(rest);
  if (!plain || !page)
    return link;
  link.kind = HelpLink::Kind::WindowsPage;
  link.page = *page;
  return link;
}

}
