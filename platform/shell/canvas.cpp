/*
 * Draws rectangles, pixels and bitmap text into a block of pixels stored row by row. Text goes
 * through fill_rect, so it is clipped in the same way.
 */
#include "platform/shell/canvas.h"

#include "platform/shell/font.h"

#include <algorithm>

namespace shell {

Canvas::Canvas(int width, int height, uint32_t background)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(size_t(m_width) * size_t(m_height), background)
{
}

void Canvas::fill_rect(int x, int y, int width, int height, uint32_t color)
{
  int left = std::max(x, 0);
  int top = std::max(y, 0);
  // Summed in 64 bits so that a large x and width cannot overflow before the clip.
  int right = std::min(int64_t(x) + width, int64_t(m_width));
  int bottom = std::min(int64_t(y) + height, int64_t(m_height));
  for (int row = top; row < bottom; ++row) {
    uint32_t* line = m_pixels.data() + size_t(row) * size_t(m_width);
    // For a rectangle beside the canvas right can be less than left; the max makes that an empty
    // range instead of a reversed one.
    std::fill(line + left, line + std::max(left, right), color);
  }
}

void Canvas::set_pixel(int x, int y, uint32_t color)
{
  if (x >= 0 && y >= 0 && x < m_width && y < m_height)
    m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = color;
}

int Canvas::draw_text(int x, int y, std::string_view text, uint32_t color, int scale)
{
  for (char c : text) {
    const Glyph& glyph = glyph_for(c);
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
      for (int column = 0; column < GLYPH_WIDTH; ++column) {
        // 0x10 is the leftmost of the five columns, and the shift walks right.
        if (glyph.rows[row] & (0x10 >> column))
          fill_rect(x + column * scale, y + row * scale, scale, scale, color);
      }
    }
    x += GLYPH_ADVANCE * scale;
  }
  return x;
}

}
