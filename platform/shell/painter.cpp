/*
 * Fills rectangles and draws single lines of text on one context, making brushes and fonts when
 * first needed and keeping them for later calls. Text drawing puts back the context state it
 * changed.
 */
#include "platform/shell/painter.h"

namespace shell {
namespace {

struct TypeFace {
  LONG height; // character height in pixels
  LONG weight;
};
constexpr TypeFace type_faces[] = {
  { 12, FW_NORMAL }, // Regular
  { 12, FW_BOLD },   // Bold
  { 11, FW_NORMAL }, // Small
  { 17, FW_BOLD },   // Title
};
static_assert(std::size(type_faces) == size_t(Type::Count));

}

HBRUSH Painter::brush(uint32_t color)
{
  // The null check matters for black: m_brush_color starts at 0, so comparing colours alone would
  // return no brush on a first call with 0.
  if (!m_brush || color != m_brush_color) {
    // 0x112233 gives RGB(0x11, 0x22, 0x33), as the macro keeps each argument's low byte.
    m_brush.reset(CreateSolidBrush(RGB(color >> 16, color >> 8, color)));
    m_brush_color = color;
  }
  return m_brush.get();
}

HFONT Painter::font(Type type)
{
  auto& font = m_fonts[size_t(type)];
  if (!font) {
    LOGFONTW description {};
    // A negative height asks for character height, without internal leading.
    description.lfHeight = -type_faces[size_t(type)].height;
    description.lfWeight = type_faces[size_t(type)].weight;
    font.reset(CreateFontIndirectW(&description));
  }
  return font.get();
}

void Painter::fill_rect(int x, int y, int width, int height, uint32_t color)
{
  if (width <= 0 || height <= 0)
    return;
  RECT rect { x, y, LONG(int64_t(x) + width), LONG(int64_t(y) + height) };
  FillRect(m_dc, &rect, brush(color));
}

void Painter::draw_text(const RECT& box, std::u16string_view text, uint32_t color, Type type, UINT alignment)
{
  HGDIOBJ previous = SelectObject(m_dc, font(type));
  int previous_mode = SetBkMode(m_dc, TRANSPARENT);
  COLORREF previous_color = SetTextColor(m_dc, RGB(color >> 16, color >> 8, color));
  RECT place = box;
  DrawTextW(m_dc, text.data(), int(text.size()), &place, alignment | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(m_dc, previous_color);
  SetBkMode(m_dc, previous_mode);
  if (previous)
    SelectObject(m_dc, previous);
}

}
