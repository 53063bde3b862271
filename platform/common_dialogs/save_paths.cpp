/*
 * Works on path and filter strings alone, without touching the file system. resolve_path yields an
 * absolute path with single backslashes and none at the end except for the root, and the offset
 * functions split such a path by its last backslash. Filter lists are cut into pairs first, and
 * their patterns are split at each match.
 */
#include "platform/common_dialogs/save_paths.h"

namespace common_dialogs {
namespace {

// Folds just the letters A to Z; other characters must match exactly.
char16_t lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit; }

bool wildcard_match(std::u16string_view name, std::u16string_view pattern)
{
  if (pattern.empty())
    return name.empty();
  if (pattern.front() == u'*') {
    // Lets the star swallow 0, 1, 2 and more characters until the rest fits: "*.bmp" matches
    // "a.bmp" once one is skipped.
    for (size_t skip = 0; skip <= name.size(); ++skip)
      if (wildcard_match(name.substr(skip), pattern.substr(1)))
        return true;
    return false;
  }
  if (name.empty())
    return false;
  if (pattern.front() != u'?' && lower(pattern.front()) != lower(name.front()))
    return false;
  return wildcard_match(name.substr(1), pattern.substr(1));
}

std::vector<std::u16string> split(std::u16string_view text, char16_t separator)
{
  std::vector<std::u16string> parts;
  size_t start = 0;
  // The comparison includes the end, so "a;" yields "a" and an empty part; callers skip empty
  // parts.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos)
      end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}

std::vector<FileFilter> parse_filters(const char16_t* list)
{
  std::vector<FileFilter> filters;
  if (!list)
    return filters;
  while (*list) {
    std::u16string display(list);
    list += display.size() + 1;
    std::u16string patterns(list);
    list += patterns.size() + 1;
    filters.push_back({ display, patterns });
    // An empty pattern may be the list's own closing string, so reading on could run past its end.
    if (patterns.empty())
      break;
  }
  return filters;
}

bool matches_patterns(std::u16string_view name, std::u16string_view patterns)
{
  for (const std::u16string& pattern : split(patterns, u';'))
    if (!pattern.empty() && wildcard_match(name, pattern))
      return true;
  return false;
}

std::u16string resolve_path(std::u16string_view folder, std::u16string_view typed)
{
  std::u16string whole = (!typed.empty() && (typed.front() == u'\\' || typed.front() == u'/'))
      ? std::u16string(typed)
      : std::u16string(folder) + u"\\" + std::u16string(typed);
  for (char16_t& unit : whole)
    if (unit == u'/')
      unit = u'\\';
  std::vector<std::u16string> steps;
  for (const std::u16string& part : split(whole, u'\\')) {
    if (part.empty() || part == u".")
      continue;
    if (part == u"..") {
      // A ".." at the root is dropped: "\a\..\..\b" becomes "\b".
      if (!steps.empty())
        steps.pop_back();
      continue;
    }
    steps.push_back(part);
  }
  std::u16string path;
  for (const std::u16string& step : steps)
    path += u"\\" + step;
  return path.empty() ? u"\\" : path;
}

std::u16string with_default_extension(std::u16string_view path, std::u16string_view extension)
{
  std::u16string result(path);
  if (!extension.empty() && extension_offset(path) == path.size() && !path.empty() && path.back() != u'\\')
    result += u"." + std::u16string(extension);
  return result;
}

size_t file_name_offset(std::u16string_view path)
{
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

size_t extension_offset(std::u16string_view path)
{
  size_t name = file_name_offset(path);
  size_t dot = path.rfind(u'.');
  // A dot before the name belongs to a folder: "\a.b\notes" has no extension.
  return dot == std::u16string_view::npos || dot < name ? path.size() : dot + 1;
}

std::u16string parent_folder(std::u16string_view path)
{
  size_t name = file_name_offset(path);
  // Cuts the backslash before the name, so "\a\b" gives "\a"; at offset 0 or 1 the root is
  // returned instead of an empty string.
  return name <= 1 ? u"\\" : std::u16string(path.substr(0, name - 1));
}

}
