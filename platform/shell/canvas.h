// An off-screen picture of a shell window, drawn by plain code and put on
// the screen in one blit. Colours are 0xRRGGBB.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace shell {

class Canvas {
public:
  Canvas(int width, int height, uint32_t background);

  int width() const { return m_width; }
  int height() const { return m_height; }
  uint32_t pixel(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
  const std::vector<uint32_t>& pixels() const { return m_pixels; }

  // Both clip to the canvas.
  void fill_rect(int x, int y, int width, int height, uint32_t color);
  void set_pixel(int x, int y, uint32_t color);

  // Draws text in the built-in font, each font pixel a scale × scale block;
  // returns the x just past the text.
  int draw_text(int x, int y, std::string_view text, uint32_t color, int scale);

private:
  int m_width;
  int m_height;
  std::vector<uint32_t> m_pixels;
};

}
