// One face of the device's font at one pixel size: its metrics and its
// glyphs, rendered once with grey antialiasing and kept. Pen positions and
// advances are whole pixels (the outlines are hinted), so text measures the
// same wherever it is drawn.
#pragma once

#include "platform/gdi/text/font_files.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gdi::text {

struct FaceMetrics {
  int32_t em { 0 };      // character height in pixels
  int32_t ascent { 0 };  // baseline below the cell's top
  int32_t descent { 0 }; // cell's bottom below the baseline
  int32_t height { 0 };  // ascent + descent
  int32_t external_leading { 0 };
  int32_t average_width { 0 };
  int32_t max_width { 0 };
  int32_t underline_offset { 0 }; // top of the underline below the baseline
  int32_t underline_thickness { 1 };
  bool bold { false };
};

// A rendered glyph: `width` x `height` coverage values (0 to 255), the
// first row `top` pixels above the baseline, the first column `left` pixels
// right of the pen.
struct Glyph {
  int32_t left { 0 };
  int32_t top { 0 };
  int32_t width { 0 };
  int32_t height { 0 };
  int32_t advance { 0 };
  uint32_t offset { 0 }; // of its coverage in the face's pool
};

class FaceLibrary;

class Face {
public:
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  const FaceMetrics& metrics() const { return m_metrics; }
  // The glyph of a character, rendered on first use; control characters
  // have neither ink nor width.
  const Glyph& glyph(char32_t character);
  const uint8_t* coverage(const Glyph& glyph) const { return m_pool.data() + glyph.offset; }

private:
  friend class FaceLibrary;
  Face() = default;
  bool open(void* library, const std::filesystem::path& file, int32_t em, bool bold, std::string* error);
  Glyph render(char32_t character);

  void* m_face { nullptr }; // FT_Face
  FaceMetrics m_metrics;
  std::array<Glyph, 128> m_ascii {};
  std::array<bool, 128> m_ascii_ready {};
  std::unordered_map<char32_t, Glyph> m_others;
  std::vector<uint8_t> m_pool;
};

// The font library and every face opened so far, keyed by style and size.
// Faces live until the process ends, so pointers to them stay valid.
class FaceLibrary {
public:
  static FaceLibrary& instance();
  ~FaceLibrary();

  // The face, or nullptr when the font files cannot be used (the reason is
  // then in problem()).
  Face* face(FontStyle style, int32_t em);
  // Ems for a cell height (positive LOGFONT heights) in that style.
  int32_t em_for_cell(FontStyle style, int32_t cell_height);
  const std::string& problem();

private:
  FaceLibrary() = default;
  bool ready();

  void* m_library { nullptr }; // FT_Library
  bool m_tried { false };
  std::string m_problem;
  FontFiles m_files;
  std::unordered_map<uint64_t, std::unique_ptr<Face>> m_faces;
};

}
