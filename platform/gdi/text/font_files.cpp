/*
 * Finds the regular and bold files of the device's font. Each is looked for in the search's
 * folders in order, then through fontconfig if the search allows it. Both are sought before the
 * error is written, so one message can name everything missing, the places tried and the package
 * to install.
 */
#include "platform/gdi/text/font_files.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <system_error>

namespace gdi::text {
namespace {

struct FileName {
  const char* file;
  const char* fontconfig_pattern;
};
constexpr FileName regular_file { "DejaVuSans.ttf", "DejaVu Sans:style=Book" };
constexpr FileName bold_file { "DejaVuSans-Bold.ttf", "DejaVu Sans:style=Bold" };

bool is_file(const std::filesystem::path& path)
{
  // The overload with an error code returns false where the other would throw, so an unreadable
  // folder just counts as not having the file.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Asks fontconfig for the file of that family and style; empty when its best
// match is some other family (fontconfig always answers with something).
std::filesystem::path ask_fontconfig(const FileName& name)
{
  // A configuration of its own, freed on return, leaves fontconfig's current one alone. The
  // patterns are declared after it and so are destroyed before it.
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
  if (!config)
    return {};
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>(name.fontconfig_pattern)), FcPatternDestroy);
  if (!pattern)
    return {};
  // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
  // rules first and the defaults after them.
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
      FcFontMatch(config.get(), pattern.get(), &result), FcPatternDestroy);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
    return {};
  // The string belongs to the match, so it is copied into a path before the match is destroyed.
  std::filesystem::path path(reinterpret_cast<const char*>(file));
  return path.filename() == name.file && is_file(path) ? path : std::filesystem::path {};
}

std::filesystem::path find_one(const FontSearch& search, const FileName& name)
{
  for (const std::filesystem::path& folder : search.folders)
    if (is_file(folder / name.file))
      return folder / name.file;
  return search.ask_fontconfig ? ask_fontconfig(name) : std::filesystem::path {};
}

std::string missing_message(const FontSearch& search, const std::string& missing)
{
  std::string where;
  for (const std::filesystem::path& folder : search.folders)
    where += (where.empty() ? "" : ", ") + folder.string();
  if (search.ask_fontconfig)
    where += where.empty() ? "fontconfig" : " or through fontconfig";
  return "the device's font files " + missing + " were not found (looked in " + where
      + "); install them with: apt-get install fonts-dejavu-core";
}

}

FontSearch default_font_search() { return { { "/usr/share/fonts/truetype/dejavu" }, true }; }

FontLookup find_font_files(const FontSearch& search)
{
  FontLookup lookup;
  lookup.files.regular = find_one(search, regular_file);
  lookup.files.bold = find_one(search, bold_file);
  std::string missing;
  if (lookup.files.regular.empty())
    missing = regular_file.file;
  // The joining word is added only when the regular file is missing too, giving "DejaVuSans.ttf
  // and DejaVuSans-Bold.ttf".
  if (lookup.files.bold.empty())
    missing += std::string(missing.empty() ? "" : " and ") + bold_file.file;
  if (!missing.empty())
    lookup.error = missing_message(search, missing);
  return lookup;
}

}
