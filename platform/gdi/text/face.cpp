/*
 * Opens font files through FreeType and turns them into whole-pixel metrics and cached glyphs.
 * FaceLibrary finds the files and starts FreeType on the first request, then keeps one Face for
 * each style and size. A Face is measured once when it opens and renders a character when it is
 * first asked for, appending the coverage to a pool that its glyphs share. Cell heights are turned
 * into ems by trying sizes against the measured metrics.
 */
#include "platform/gdi/text/face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

namespace gdi::text {
namespace {

constexpr int32_t SMALLEST_EM = 1, LARGEST_EM = 512;

FT_Face ft(void* face) { return static_cast<FT_Face>(face); }

// A 26.6 value has 64 units to the pixel: 65 gives 2 here and 1 in round_pixels. The shift rounds
// towards minus infinity, so negative values work too: -65 gives -1 here.
int32_t ceil_pixels(FT_Long value_26_6) { return int32_t((value_26_6 + 63) >> 6); }
int32_t round_pixels(FT_Long value_26_6) { return int32_t((value_26_6 + 32) >> 6); }

// Design units at the face's current size, in 26.6 pixels.
FT_Long scaled(FT_Face face, FT_Long units) { return FT_MulFix(units, face->size->metrics.y_scale); }

// The cell as the platform's fonts give it: the Windows ascent and descent
// of the OS/2 table (they bound every glyph), else the horizontal header's.
void design_cell(FT_Face face, FT_Long* ascent, FT_Long* descent)
{
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
}

FaceMetrics measure(FT_Face face, int32_t em, bool bold)
{
  FaceMetrics m;
  m.em = em;
  m.bold = bold;
  FT_Long ascent = 0, descent = 0;
  design_cell(face, &ascent, &descent);
  // Each part is rounded up by itself so that the cell holds the whole scaled design: 11.2 and 2.9
  // pixels give 12 + 3 = 15.
  m.ascent = ceil_pixels(scaled(face, ascent));
  m.descent = ceil_pixels(scaled(face, descent));
  m.height = m.ascent + m.descent;
  FT_Long gap = face->height - (face->ascender - face->descender);
  m.external_leading = std::max(0, round_pixels(scaled(face, std::max<FT_Long>(gap, 0))));
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  m.average_width = os2 ? std::max(1, round_pixels(FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale))) : em / 2;
  m.max_width = ceil_pixels(face->size->metrics.max_advance);
  m.underline_thickness = std::max(1, round_pixels(scaled(face, face->underline_thickness)));
  m.underline_offset = std::max(1, round_pixels(scaled(face, -face->underline_position)) - m.underline_thickness / 2);
  // Keeps the underline inside the cell: with a descent of 3 and a thickness of 1, the offset is
  // at most 2.
  m.underline_offset = std::clamp(m.underline_offset, 0, std::max(0, m.descent - m.underline_thickness));
  return m;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

}

Face::~Face()
{
  if (m_face)
    FT_Done_Face(ft(m_face));
}

bool Face::open(void* library, const std::filesystem::path& file, int32_t em, bool bold, std::string* error)
{
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library), file.c_str(), 0, &face) != 0) {
    *error = "the font file " + file.string() + " cannot be read; reinstall it with: apt-get install --reinstall fonts-dejavu-core";
    return false;
  }
  // Stored before the size is set, so that the destructor still frees the FreeType face when the
  // next step fails.
  m_face = face;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) != 0) {
    *error = "the font file " + file.string() + " has no outlines at " + std::to_string(em) + " pixels";
    return false;
  }
  m_metrics = measure(face, em, bold);
  return true;
}

Glyph Face::render(char32_t character)
{
  Glyph glyph;
  FT_Face face = ft(m_face);
  if (is_control(character) || FT_Load_Char(face, FT_ULong(character), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
    return glyph;
  FT_GlyphSlot slot = face->glyph;
  glyph.advance = round_pixels(slot->advance.x);
  const FT_Bitmap& bitmap = slot->bitmap;
  // A space leaves here with its advance but no ink. The copy below takes one byte a pixel, which
  // holds only for the grey mode.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
    return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = int32_t(bitmap.width);
  glyph.height = int32_t(bitmap.rows);
  // An offset outlives the pool's growth; a pointer from coverage() does not, and is good only
  // until another glyph is rendered.
  glyph.offset = uint32_t(m_pool.size());
  for (uint32_t row = 0; row < bitmap.rows; ++row) {
    // The pitch is the byte step from row to row and may exceed the width, so rows are copied
    // singly and lie packed in the pool.
    const uint8_t* from = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
    m_pool.insert(m_pool.end(), from, from + bitmap.width);
  }
  return glyph;
}

const Glyph& Face::glyph(char32_t character)
{
  if (character < m_ascii.size()) {
    if (!m_ascii_ready[character]) {
      m_ascii[character] = render(character);
      m_ascii_ready[character] = true;
    }
    return m_ascii[character];
  }
  auto found = m_others.find(character);
  if (found != m_others.end())
    return found->second;
  // References to elements of an unordered_map survive rehashing, so glyphs handed out earlier
  // stay valid as others are added.
  return m_others.emplace(character, render(character)).first->second;
}

FaceLibrary& FaceLibrary::instance()
{
  static FaceLibrary library;
  return library;
}

FaceLibrary::~FaceLibrary()
{
  // Faces go first: FT_Done_FreeType also frees the faces of its library, and their destructors
  // would then free them again.
  m_faces.clear();
  if (m_library)
    FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

bool FaceLibrary::ready()
{
  if (!m_tried) {
    // Set before the attempt, so a failed search is not repeated and its reason stays in
    // m_problem.
    m_tried = true;
    FontLookup lookup = find_font_files(default_font_search());
    FT_Library library = nullptr;
    if (!lookup)
      m_problem = lookup.error;
    else if (FT_Init_FreeType(&library) != 0)
      m_problem = "the font library cannot start";
    m_library = library;
    m_files = lookup.files;
  }
  return m_problem.empty();
}

const std::string& FaceLibrary::problem()
{
  ready();
  return m_problem;
}

Face* FaceLibrary::face(FontStyle style, int32_t em)
{
  if (!ready())
    return nullptr;
  em = std::clamp(em, SMALLEST_EM, LARGEST_EM);
  // The style takes the upper 32 bits and the em the lower, so the same em in two styles gives two
  // keys.
  uint64_t key = (uint64_t(style) << 32) | uint32_t(em);
  auto found = m_faces.find(key);
  if (found != m_faces.end())
    return found->second.get();
  std::unique_ptr<Face> face(new Face);
  if (!face->open(m_library, m_files.of(style), em, style == FontStyle::Bold, &m_problem))
    return nullptr;
  return m_faces.emplace(key, std::move(face)).first->second.get();
}

// The largest em whose cell is no taller than asked, as the platform picks
// a font for a cell height.
int32_t FaceLibrary::em_for_cell(FontStyle style, int32_t cell_height)
{
  Face* reference = face(style, 64);
  if (!reference)
    return SMALLEST_EM;
  const FaceMetrics& m = reference->metrics();
  // Scales from the 64-pixel face and starts one above the estimate, because rounding can make the
  // estimate too small. If that face is 75 pixels tall, a cell of 16 starts at 16 * 64 / 75 + 1 =
  // 14, and the loop steps down until a measured height fits. Each size tried stays in m_faces.
  int32_t em = std::clamp(int32_t(int64_t(cell_height) * m.em / std::max(1, m.height)) + 1, SMALLEST_EM, LARGEST_EM);
  while (em > SMALLEST_EM) {
    Face* candidate = face(style, em);
    if (candidate && candidate->metrics().height <= cell_height)
      break;
    --em;
  }
  return em;
}

}
