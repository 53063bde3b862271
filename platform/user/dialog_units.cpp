#include "platform/gdi/text.h"
#include "platform/user/dialog_manager.h"

#include <algorithm>

namespace user {
namespace {

constexpr int DEFAULT_POINTS = 8;

LOGFONTW dialog_logfont(const std::u16string& face, int points)
{
  if (points <= 0)
    points = DEFAULT_POINTS;
  LOGFONTW font {};
  font.lfHeight = -((points * 96 + 36) / 72); // points at the device's 96 dpi
  font.lfWeight = FW_NORMAL;
  size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), length, font.lfFaceName);
  return font;
}

}

// A horizontal dialog unit is a quarter of the font's average character
// width (measured over the 52 letters, as the platform measures it), a
// vertical one an eighth of its height.
BaseUnits base_units_for(const std::u16string& face, int points)
{
  LOGFONTW font = dialog_logfont(face, points);
  gdi::text::Face* measured = gdi::text::face_for(font);
  if (!measured) // the device's fonts are missing: the device reports that at start-up
    return BaseUnits { 6, 13 };
  int32_t letters = gdi::text::width_of(*measured, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return BaseUnits { (letters + 26) / 52, measured->metrics().height };
}

HFONT create_dialog_font(const std::u16string& face, int points)
{
  LOGFONTW font = dialog_logfont(face, points);
  return CreateFontIndirectW(&font);
}

}
