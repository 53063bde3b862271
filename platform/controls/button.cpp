// BUTTON: push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON) pressed by the
// stylus or the space key; a click sends BN_CLICKED to the parent.
#include "platform/controls/button_state.h"
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/push_tracker.h"

namespace controls {
namespace {

using Button = ButtonState;

// Button types are numbers in the low bits, not separate flags, so the masked value is compared
// whole.
bool is_default(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void click(HWND window) { notify_parent(window, BN_CLICKED); }

void paint(HWND window, const Button& button)
{
  ControlPaint painting(window, button.font);
  RECT client = painting.client();
  HDC dc = painting.dc();
  // A real press and BM_SETSTATE give the same look.
  bool pressed = button.push.pressed() || button.highlighted;
  fill(dc, client, pressed ? COLORS.pressed_face : COLORS.window);
  frame(dc, client, COLORS.frame, is_default(window) ? 2 : 1);
  if (button.push.focused() && !pressed)
    frame(dc, { client.left + 3, client.top + 3, client.right - 3, client.bottom - 3 }, COLORS.focus, 1);
  WCHAR text[256] {};
  // Longer captions are cut to 255 characters and the closing null.
  GetWindowTextW(window, text, 256);
  COLORREF color = !IsWindowEnabled(window) ? COLORS.disabled_text : pressed ? COLORS.pressed_text : COLORS.text;
  SetTextColor(dc, color);
  DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT on_set_style(HWND window, DWORD style, bool redraw)
{
  // Replaces the low 16 bits, which hold the button styles, and keeps the window styles above
  // them, such as WS_VISIBLE and WS_TABSTOP.
  SetWindowLongW(window, GWL_STYLE, LONG((GetWindowLongW(window, GWL_STYLE) & ~0xFFFF) | (style & 0xFFFF)));
  if (redraw)
    repaint(window);
  return 0;
}

LRESULT CALLBACK button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  Button* button = user::record_of<Button>(window);
  if (!button)
    return DefWindowProcW(window, message, wParam, lParam);
  // The tracker sees each message first, and the switch gets just what it did not take. Nothing
  // uses button after click, because the parent may destroy the window while handling BN_CLICKED.
  PushResult pushed = handle_push(window, button->push, message, wParam, lParam, { {}, true, true });
  if (pushed == PushResult::Clicked)
    click(window);
  if (pushed != PushResult::NotTaken)
    return 0;
  switch (message) {
  case WM_PAINT:
    paint(window, *button);
    return 0;
  case WM_ERASEBKGND:
    // paint covers the whole client area, so no erasing is needed.
    return 1;
  case WM_GETDLGCODE:
    // Tells the dialog manager whether this is the default button, read from the style at that
    // moment.
    return DLGC_BUTTON | (is_default(window) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
  case BM_SETSTYLE:
    return on_set_style(window, DWORD(wParam), lParam != 0);
  case BM_CLICK:
    // Notifies the parent directly, without passing through the tracker, so no pressed look
    // appears.
    click(window);
    return 0;
  case BM_GETSTATE:
    return (button->push.pressed() || button->highlighted ? BST_PUSHED : 0) | (button->push.focused() ? BST_FOCUS : 0);
  case BM_SETSTATE:
    // The pushed look, as a press shows it, without a press.
    if (button->highlighted != (wParam != 0)) {
      button->highlighted = wParam != 0;
      repaint(window);
    }
    return 0;
  case WM_SETFONT:
    // The font stays the sender's: it is kept for painting and not deleted here.
    button->font = reinterpret_cast<HFONT>(wParam);
    if (lParam)
      repaint(window);
    return 0;
  case WM_GETFONT:
    return LRESULT(button->font);
  case WM_SETTEXT:
  case WM_ENABLE:
    // This just marks the window for painting; WM_PAINT comes later, after DefWindowProcW has
    // stored the new text.
    repaint(window);
    return DefWindowProcW(window, message, wParam, lParam);
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

WNDPROC push_button_procedure() { return button_procedure; }

}
