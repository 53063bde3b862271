// Draws the shell's pictures through the graphics engine: filled
// rectangles and text in the shell's own 5 × 7 font, colours as 0xRRGGBB.
#pragma once

#include "platform/core/unique_handle.h"
#include "platform/win32.h"

#include <cstdint>
#include <string_view>

namespace shell {

class Painter {
public:
  // Draws on the context, through its clip.
  explicit Painter(HDC dc)
      : m_dc(dc)
  {
  }

  void fill_rect(int x, int y, int width, int height, uint32_t color);

  // Each font pixel a scale × scale block; returns the x just past the text.
  int draw_text(int x, int y, std::string_view text, uint32_t color, int scale);

private:
  HBRUSH brush(uint32_t color);

  HDC m_dc;
  platform::UniqueHandle<HBRUSH, DeleteObject> m_brush; // of the last colour used
  uint32_t m_brush_color { 0 };
};

}
