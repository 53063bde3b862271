// Draws the shell's pictures through the graphics engine: filled
// rectangles, and text in the device's font, colours as 0xRRGGBB.
#pragma once

#include "platform/core/unique_handle.h"
#include "platform/win32.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace shell {

// The shell's type: labels and lines, their bold form, details in a size
// smaller, and the Today page's title.
enum class Type : uint8_t { Regular, Bold, Small, Title, Count };

class Painter {
public:
  // Draws on the context, through its clip.
  explicit Painter(HDC dc)
      : m_dc(dc)
  {
  }

  void fill_rect(int x, int y, int width, int height, uint32_t color);

  // One line of text placed in the box by DrawTextW's alignment flags
  // (DT_SINGLELINE and DT_NOPREFIX are added), the background left as it is.
  void draw_text(const RECT& box, std::u16string_view text, uint32_t color, Type type, UINT alignment = DT_LEFT);

private:
  HBRUSH brush(uint32_t color);
  HFONT font(Type type);

  HDC m_dc;
  platform::UniqueHandle<HBRUSH, DeleteObject> m_brush; // of the last colour used
  uint32_t m_brush_color { 0 };
  std::array<platform::UniqueHandle<HFONT, DeleteObject>, size_t(Type::Count)> m_fonts;
};

}
