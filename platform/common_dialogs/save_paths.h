// The save dialog's path logic apart from its window: what a typed name
// means in the folder the dialog shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common_dialogs {

// A filter of the caller's list: what it shows and the patterns ("*.bmp",
// several separated by ';').
struct FileFilter {
  std::u16string display;
  std::u16string patterns;
};

// The pairs of a filter list (display text, pattern, ..., closed by an
// empty string); nothing for none.
std::vector<FileFilter> parse_filters(const char16_t* list);

// Whether a file name matches one of the patterns (* and ?), ignoring case.
bool matches_patterns(std::u16string_view name, std::u16string_view patterns);

// A typed name in the folder: absolute when it starts with '\', else within
// the folder; "." and ".." steps resolved, '/' taken as '\'. The root is "\".
std::u16string resolve_path(std::u16string_view folder, std::u16string_view typed);

// The default extension is added to a name whose last part has none.
std::u16string with_default_extension(std::u16string_view path, std::u16string_view extension);

// The folder part of a full path ("\" for a file in the root), and the offset
// of the file name and of its extension (the path's length when it has none).
std::u16string parent_folder(std::u16string_view path);
size_t file_name_offset(std::u16string_view path);
size_t extension_offset(std::u16string_view path);

}
