/*
 * Paints and measures for the controls with plain GDI calls. Brushes and contexts made for one
 * call are given back before it ends, while the bar font stays in a static and is reused.
 * ControlPaint spans one WM_PAINT from BeginPaint to EndPaint, and frame draws its edges through
 * fill.
 */
#include "platform/controls/look.h"

namespace controls {

HFONT font_or_system(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// Made again when the device was replaced, which took the old handle.
HFONT bar_font()
{
  static HFONT font = nullptr;
  LOGFONTW description {};
  // GetObjectW returns the size of a LOGFONTW only for a live font, so a dead handle falls through
  // to making a new one.
  if (font && GetObjectW(font, sizeof(description), &description) == sizeof(description))
    return font;
  description = LOGFONTW {};
  description.lfHeight = -12;
  description.lfWeight = FW_BOLD;
  font = CreateFontIndirectW(&description);
  return font;
}

SIZE text_extent(HFONT font, const WCHAR* text, int length)
{
  MeasuringContext screen(nullptr, font);
  SIZE size {};
  GetTextExtentPoint32W(screen.dc(), text, length, &size);
  return size;
}

void fill(HDC dc, const RECT& rect, COLORREF color)
{
  if (rect.right <= rect.left || rect.bottom <= rect.top)
    return;
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void frame(HDC dc, const RECT& rect, COLORREF color, int thickness)
{
  for (int i = 0; i < thickness; ++i) {
    // Each pass is a ring one pixel further in. Right and bottom are exclusive, hence the minus 1
    // in their strips.
    RECT edge { rect.left + i, rect.top + i, rect.right - i, rect.bottom - i };
    fill(dc, { edge.left, edge.top, edge.right, edge.top + 1 }, color);
    fill(dc, { edge.left, edge.bottom - 1, edge.right, edge.bottom }, color);
    fill(dc, { edge.left, edge.top, edge.left + 1, edge.bottom }, color);
    fill(dc, { edge.right - 1, edge.top, edge.right, edge.bottom }, color);
  }
}

ControlPaint::ControlPaint(HWND window, HFONT font) : m_window(window)
{
  BeginPaint(window, &m_paint);
  GetClientRect(window, &m_client);
  m_old_font = SelectObject(m_paint.hdc, font_or_system(font));
  SetBkMode(m_paint.hdc, TRANSPARENT);
}

ControlPaint::~ControlPaint()
{
  // The context ends with EndPaint, so the old font has to go back first.
  SelectObject(m_paint.hdc, m_old_font);
  EndPaint(m_window, &m_paint);
}

void notify_parent(HWND control, WORD code)
{
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), LPARAM(control));
}

}
