// Where the device's font files are: Debian's DejaVu folder first, then
// whatever fontconfig knows of the family. Nothing is embedded, so a machine
// without the fonts gets a message that says what to install.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gdi::text {

enum class FontStyle : uint8_t { Regular, Bold };

struct FontFiles {
  std::filesystem::path regular;
  std::filesystem::path bold;
  const std::filesystem::path& of(FontStyle style) const { return style == FontStyle::Bold ? bold : regular; }
};

struct FontSearch {
  std::vector<std::filesystem::path> folders;
  bool ask_fontconfig { true };
};

// Debian's folder of the family, then fontconfig.
FontSearch default_font_search();

// The files, or (error not empty) which are missing and how to get them.
struct FontLookup {
  FontFiles files;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};
FontLookup find_font_files(const FontSearch& search);

}
