#include "platform/shell/painter.h"

#include "platform/shell/font.h"

namespace shell {

HBRUSH Painter::brush(uint32_t color)
{
  if (!m_brush || color != m_brush_color) {
    m_brush.reset(CreateSolidBrush(RGB(color >> 16, color >> 8, color)));
    m_brush_color = color;
  }
  return m_brush.get();
}

void Painter::fill_rect(int x, int y, int width, int height, uint32_t color)
{
  if (width <= 0 || height <= 0)
    return;
  RECT rect { x, y, LONG(int64_t(x) + width), LONG(int64_t(y) + height) };
  FillRect(m_dc, &rect, brush(color));
}

int Painter::draw_text(int x, int y, std::string_view text, uint32_t color, int scale)
{
  for (char c : text) {
    const Glyph& glyph = glyph_for(c);
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
      for (int column = 0; column < GLYPH_WIDTH; ++column) {
        if (glyph.rows[row] & (0x10 >> column))
          fill_rect(x + column * scale, y + row * scale, scale, scale, color);
      }
    }
    x += GLYPH_ADVANCE * scale;
  }
  return x;
}

}
