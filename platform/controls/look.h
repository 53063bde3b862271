// How the controls look: one colour table, and the drawing they share.
#pragma once

#include "platform/win32.h"

namespace controls {

struct Colors {
  COLORREF window { RGB(255, 255, 255) };
  COLORREF text { RGB(0, 0, 0) };
  COLORREF frame { RGB(0, 0, 0) };
  COLORREF pressed_face { RGB(0, 0, 0) };
  COLORREF pressed_text { RGB(255, 255, 255) };
  COLORREF selection { RGB(0, 0, 128) };
  COLORREF selected_text { RGB(255, 255, 255) };
  COLORREF disabled_text { RGB(128, 128, 128) };
  COLORREF focus { RGB(128, 128, 128) };
  // The menu bar, its pop-up menus and tooltips.
  COLORREF bar_face { RGB(0xD8, 0xD8, 0xD8) };
  COLORREF bar_edge { RGB(0x90, 0x90, 0x90) };
  COLORREF separator { RGB(0x90, 0x90, 0x90) };
  COLORREF tooltip_face { RGB(0xFF, 0xFF, 0xE1) };
};
inline constexpr Colors COLORS {};

// The font a control was given with WM_SETFONT, else the system font.
HFONT font_or_system(HFONT font);

// The bold type of the shell's bars, kept for the device's life.
HFONT bar_font();

// The size of a line of text in that font, measured on the screen.
SIZE text_extent(HFONT font, const WCHAR* text, int length);

void fill(HDC dc, const RECT& rect, COLORREF color);
// A frame `thickness` pixels wide just inside the rectangle.
void frame(HDC dc, const RECT& rect, COLORREF color, int thickness);

// An object selected into a context while this lives; the previous one
// goes back at the end of the scope.
class Selection {
public:
  Selection(HDC dc, HGDIOBJ object)
      : m_dc(dc)
      , m_previous(SelectObject(dc, object))
  {
  }
  ~Selection()
  {
    if (m_previous)
      SelectObject(m_dc, m_previous);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

// A window's context (the screen's for none), released at the end of the
// scope.
class WindowContext {
public:
  explicit WindowContext(HWND window)
      : m_window(window)
      , m_dc(GetDC(window))
  {
  }
  ~WindowContext()
  {
    if (m_dc)
      ReleaseDC(m_window, m_dc);
  }
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;

  HDC dc() const { return m_dc; }

private:
  HWND m_window;
  HDC m_dc;
};

// A window's context with a control's font (or the system font) selected,
// for measuring text.
class MeasuringContext {
public:
  MeasuringContext(HWND window, HFONT font)
      : m_context(window)
      , m_font(m_context.dc(), font_or_system(font))
  {
  }
  HDC dc() const { return m_context.dc(); }

private:
  WindowContext m_context;
  Selection m_font;
};

// BeginPaint with the control's font selected and transparent text; the
// previous font goes back and EndPaint runs at the end of the scope.
class ControlPaint {
public:
  ControlPaint(HWND window, HFONT font);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;

  HDC dc() const { return m_paint.hdc; }
  const RECT& client() const { return m_client; }

private:
  HWND m_window;
  PAINTSTRUCT m_paint {};
  RECT m_client {};
  HGDIOBJ m_old_font { nullptr };
};

// A command notification to the control's parent.
void notify_parent(HWND control, WORD code);

}
