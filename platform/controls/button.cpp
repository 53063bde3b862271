// BUTTON: push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON) pressed by the
// stylus or the space key; a click sends BN_CLICKED to the parent.
#include "platform/controls/button_state.h"
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/push_tracker.h"

namespace controls {
namespace {

using Button = ButtonState;

bool is_default(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void repaint_on(HWND window, Change change)
{
  if (change == Change::Look)
    repaint(window);
}

void click(HWND window) { notify_parent(window, BN_CLICKED); }

void paint(HWND window, const Button& button)
{
  ControlPaint painting(window, button.font);
  RECT client = painting.client();
  HDC dc = painting.dc();
  bool pressed = button.push.pressed();
  fill(dc, client, pressed ? COLORS.pressed_face : COLORS.window);
  frame(dc, client, COLORS.frame, is_default(window) ? 2 : 1);
  if (button.focused && !pressed)
    frame(dc, { client.left + 3, client.top + 3, client.right - 3, client.bottom - 3 }, COLORS.focus, 1);
  WCHAR text[256] {};
  GetWindowTextW(window, text, 256);
  COLORREF color = !IsWindowEnabled(window) ? COLORS.disabled_text : pressed ? COLORS.pressed_text : COLORS.text;
  SetTextColor(dc, color);
  DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void on_stylus_down(HWND window, Button& button)
{
  if (GetFocus() != window)
    SetFocus(window);
  repaint_on(window, button.push.stylus_down(window));
}

void on_stylus_up(HWND window, Button& button, LPARAM position)
{
  bool clicked = button.push.stylus_up(window, stylus_inside(window, position));
  repaint(window);
  if (clicked)
    click(window);
}

void on_key(HWND window, Button& button, UINT message, WPARAM key)
{
  if (key != VK_SPACE)
    return;
  if (message == WM_KEYDOWN) {
    repaint_on(window, button.push.key_down());
  } else if (button.push.key_up()) {
    repaint(window);
    click(window);
  }
}

void on_focus(HWND window, Button& button, bool focused)
{
  button.focused = focused;
  if (!focused)
    button.push.cancel(window);
  repaint(window);
}

LRESULT on_set_style(HWND window, WPARAM style, LPARAM redraw)
{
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
  switch (message) {
  case WM_PAINT:
    paint(window, *button);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
    on_stylus_down(window, *button);
    return 0;
  case WM_MOUSEMOVE:
    repaint_on(window, button->push.stylus_move(stylus_inside(window, lParam)));
    return 0;
  case WM_LBUTTONUP:
    on_stylus_up(window, *button, lParam);
    return 0;
  case WM_KEYDOWN:
  case WM_KEYUP:
    on_key(window, *button, message, wParam);
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    on_focus(window, *button, message == WM_SETFOCUS);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_BUTTON | (is_default(window) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
  case BM_SETSTYLE:
    return on_set_style(window, wParam, lParam);
  case BM_CLICK:
    click(window);
    return 0;
  case BM_GETSTATE:
    return (button->push.pressed() ? BST_PUSHED : 0) | (button->focused ? BST_FOCUS : 0);
  case WM_SETFONT:
    button->font = reinterpret_cast<HFONT>(wParam);
    if (lParam)
      repaint(window);
    return 0;
  case WM_GETFONT:
    return LRESULT(button->font);
  case WM_CAPTURECHANGED:
    repaint_on(window, button->push.capture_lost(window, reinterpret_cast<HWND>(lParam)));
    return 0;
  case WM_ENABLE:
    if (!wParam)
      button->push.cancel(window);
    repaint(window);
    return DefWindowProcW(window, message, wParam, lParam);
  case WM_SETTEXT:
    repaint(window);
    return DefWindowProcW(window, message, wParam, lParam);
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

WNDPROC push_button_procedure() { return button_procedure; }

}
