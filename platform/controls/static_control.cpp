// STATIC: text (SS_LEFT, SS_CENTER, SS_RIGHT, several lines, & prefixes
// unless SS_NOPREFIX) or an icon (SS_ICON, named by the window's text);
// with SS_NOTIFY a tap is reported as STN_CLICKED.
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/resources/icons.h"

namespace controls {
namespace {

// What the control remembers between messages. Both handles are borrowed: nothing here destroys
// them. The text is not kept here; paint reads it from the window each time.
struct Static : user::WindowRecord {
  HFONT font { nullptr };
  HICON icon { nullptr };
};

// The kind is a number in the masked bits, not a set of flags, so it must be compared whole:
// SS_ICON (3) contains the bits of SS_CENTER (1) and SS_RIGHT (2).
DWORD kind_of(HWND window) { return DWORD(GetWindowLongW(window, GWL_STYLE)) & SS_TYPEMASK; }

// A template names the icon by number (0xFFFF and the number) or by name.
HICON icon_named(HINSTANCE instance, LPCWSTR name)
{
  if (!name || !name[0])
    return nullptr;
  if (name[0] == 0xFFFF)
    return LoadIconW(instance, MAKEINTRESOURCEW(name[1]));
  return LoadIconW(instance, name);
}

// An icon control takes the icon's size.
void set_icon(HWND window, Static& control, HICON icon)
{
  control.icon = icon;
  // An icon without an image, a null one included, leaves the window's size as it was.
  if (const resources::IconImage* image = resources::icon_image(icon))
    SetWindowPos(window, nullptr, 0, 0, image->width, image->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Needed even after the resize, since a new icon of the same size changes no geometry.
  InvalidateRect(window, nullptr, TRUE);
}

UINT text_format(DWORD style)
{
  UINT format = DT_WORDBREAK;
  switch (style & SS_TYPEMASK) {
  case SS_CENTER:
    format |= DT_CENTER;
    break;
  case SS_RIGHT:
    format |= DT_RIGHT;
    break;
  default:
    break;
  }
  if (style & SS_NOPREFIX)
    format |= DT_NOPREFIX;
  return format;
}

void paint(HWND window, const Static& control)
{
  ControlPaint painting(window, control.font);
  RECT client = painting.client();
  // The whole background is painted here because WM_ERASEBKGND claims to have erased it and draws
  // nothing.
  fill(painting.dc(), client, COLORS.window);
  DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
  if ((style & SS_TYPEMASK) == SS_ICON) {
    if (control.icon)
      DrawIconEx(painting.dc(), 0, 0, control.icon, 0, 0, 0, nullptr, DI_NORMAL);
    return;
  }
  // Holds 1023 characters and the terminator; longer text is drawn cut off.
  WCHAR text[1024] {};
  GetWindowTextW(window, text, 1024);
  SetTextColor(painting.dc(), IsWindowEnabled(window) ? COLORS.text : COLORS.disabled_text);
  DrawTextW(painting.dc(), text, -1, &client, text_format(style));
}

LRESULT CALLBACK static_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  Static* control = user::record_of<Static>(window);
  if (!control)
    return DefWindowProcW(window, message, wParam, lParam);
  // For an icon control the window's name is the icon's name, not text to show. An icon that fails
  // to load does not stop the creation.
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (kind_of(window) == SS_ICON)
      set_icon(window, *control, icon_named(create->hInstance, create->lpszName));
    return 0;
  }
  switch (message) {
  case WM_PAINT:
    paint(window, *control);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_SETFONT:
    control->font = reinterpret_cast<HFONT>(wParam);
    if (lParam)
      InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return LRESULT(control->font);
  // Invalidating first is enough: it only marks the window, and the later WM_PAINT reads the text
  // and enabled state that the default procedure has set by then.
  case WM_SETTEXT:
  case WM_ENABLE:
    InvalidateRect(window, nullptr, TRUE);
    return DefWindowProcW(window, message, wParam, lParam);
  case STM_SETICON: {
    // Read before set_icon overwrites it; the sender gets the old icon back.
    HICON previous = control->icon;
    set_icon(window, *control, reinterpret_cast<HICON>(wParam));
    return LRESULT(previous);
  }
  case STM_GETICON:
    return LRESULT(control->icon);
  case WM_LBUTTONUP:
    if (GetWindowLongW(window, GWL_STYLE) & SS_NOTIFY)
      notify_parent(window, STN_CLICKED);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

// The maker must build the same type that static_procedure asks record_of for.
ControlClass static_class() { return { static_procedure, user::make_record<Static> }; }

}
