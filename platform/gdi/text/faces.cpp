// The faces behind logical fonts and contexts, and measuring for the rest
// of the platform.
#include "platform/gdi/tables.h"
#include "platform/gdi/text.h"
#include "platform/gdi/text/run.h"

#include <cstdio>

namespace gdi::text {
namespace {

constexpr int32_t DEFAULT_EM = 12;

// The reason the fonts are missing, printed once: the text calls then fail.
void report_problem()
{
  static bool reported = false;
  if (!reported) {
    reported = true;
    std::fprintf(stderr, "vitrelo: no text can be drawn: %s\n", FaceLibrary::instance().problem().c_str());
  }
}

}

Face* face(int32_t em, FontStyle style)
{
  Face* found = FaceLibrary::instance().face(style, em);
  if (!found)
    report_problem();
  return found;
}

Face* face_for(const LOGFONTW& font)
{
  FontStyle style = font.lfWeight >= FW_SEMIBOLD ? FontStyle::Bold : FontStyle::Regular;
  // Held in 64 bits because negating the lowest 32-bit height would overflow. The sign picks the
  // meaning: 16 asks for the largest em whose cell fits 16 pixels, -16 for an em of exactly 16.
  int64_t height = font.lfHeight;
  if (height > 0)
    return face(FaceLibrary::instance().em_for_cell(style, saturate(height)), style);
  return face(height < 0 ? saturate(-height) : DEFAULT_EM, style);
}

Face* face_of(HDC dc_handle)
{
  DeviceContext* dc = find_context(dc_handle);
  if (!dc || !dc->font)
    return nullptr;
  // Looked up once for each font object and then kept; after a failure the pointer stays null, so
  // the next call tries again.
  if (!dc->font->face)
    dc->font->face = face_for(dc->font->description);
  return dc->font->face;
}

int32_t width_of(Face& face, std::u16string_view text) { return saturate(measure_run(face, text).advance); }

int32_t caret_x(Face& face, std::u16string_view text, size_t units) { return saturate(advance_to(face, text, units)); }

size_t caret_at(Face& face, std::u16string_view text, int32_t x)
{
  int64_t pen = 0;
  size_t at = 0, best = 0;
  int64_t best_distance = x < 0 ? -int64_t(x) : int64_t(x);
  for_each_character(text, [&](char32_t c, size_t units) {
    pen += face.glyph(c).advance;
    at += units;
    int64_t distance = pen > x ? pen - x : x - pen;
    // The strict comparison keeps the earlier position on a tie: with one character 10 pixels
    // wide, x = 5 gives 0 and x = 6 gives 1.
    if (distance < best_distance) {
      best_distance = distance;
      best = at;
    }
  });
  return best;
}

std::string font_problem() { return FaceLibrary::instance().problem(); }

}
