// Helpers of the text tests: drawing with a font and finding the ink.
#pragma once

#include "gdi_test_support.h"

#include <string>

namespace gdi_test {

// A font of the device's family selected into a context for the life of
// the object.
class SelectedFont {
public:
  SelectedFont(HDC dc, LONG height, LONG weight = FW_NORMAL, BYTE underline = 0)
      : m_dc(dc)
  {
    LOGFONTW description {};
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfUnderline = underline;
    std::copy_n(u"Tahoma", 7, description.lfFaceName);
    m_font = CreateFontIndirectW(&description);
    m_previous = SelectObject(dc, m_font);
  }
  ~SelectedFont()
  {
    SelectObject(m_dc, m_previous);
    DeleteObject(m_font);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  HFONT font() const { return m_font; }

private:
  HDC m_dc;
  HFONT m_font { nullptr };
  HGDIOBJ m_previous { nullptr };
};

// The smallest rectangle (end-exclusive) holding every pixel that differs
// from `background`; empty when there is none.
inline RECT ink_box(const Canvas& canvas, COLORREF background)
{
  RECT box { canvas.width(), canvas.height(), 0, 0 };
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.pixel(x, y) != background) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box.right > box.left ? box : RECT {};
}

inline bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline void clear(const Canvas& canvas, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  RECT all { 0, 0, canvas.width(), canvas.height() };
  FillRect(canvas.dc(), &all, brush);
  DeleteObject(brush);
}

// Every pixel of the canvas as COLORREFs, row by row.
inline std::vector<COLORREF> pixels_of(const Canvas& canvas)
{
  std::vector<COLORREF> pixels;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      pixels.push_back(canvas.pixel(x, y));
  return pixels;
}

}
