// BUTTON with BS_CHECKBOX, BS_AUTOCHECKBOX, BS_RADIOBUTTON and
// BS_AUTORADIOBUTTON: a box or a circle with the text at its right. A click
// (released on the button, or the space key) sends BN_CLICKED; the automatic
// kinds first change their own check, and an automatic radio button clears
// the other automatic radio buttons of its group. BM_SETSTATE highlights the
// box as a press does. The BUTTON class sends each window here or to the
// push button by its style.
#include "platform/controls/button_state.h"
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/push_tracker.h"
#include "platform/controls/shapes.h"
#include "platform/user/dialog_groups.h"

#include <algorithm>

namespace controls {
namespace {

enum class Mark { Box, Circle };
enum class Checking { Manual, Automatic };

struct Kind {
  DWORD type;
  Mark mark;
  Checking checking;
};

constexpr Kind KINDS[] = {
  { BS_CHECKBOX, Mark::Box, Checking::Manual },
  { BS_AUTOCHECKBOX, Mark::Box, Checking::Automatic },
  { BS_RADIOBUTTON, Mark::Circle, Checking::Manual },
  { BS_AUTORADIOBUTTON, Mark::Circle, Checking::Automatic },
};

const Kind* kind_of_type(DWORD type)
{
  for (const Kind& kind : KINDS)
    if (kind.type == type)
      return &kind;
  return nullptr;
}

const Kind* kind_of(HWND window) { return kind_of_type(DWORD(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK); }

using CheckButton = ButtonState;

constexpr int TEXT_GAP = 4;
constexpr COLORREF HIGHLIGHT_FACE = RGB(192, 192, 192);

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// The mark's square: as tall as a line of the font, but within the window,
// centred on its height.
RECT mark_rect(HDC dc, const RECT& client)
{
  TEXTMETRICW metrics {};
  GetTextMetricsW(dc, &metrics);
  int side = std::max(7, std::min<int>(metrics.tmHeight - 2, client.bottom - client.top));
  int top = client.top + (client.bottom - client.top - side) / 2;
  return { client.left, top, client.left + side, top + side };
}

void draw_box(HDC dc, const RECT& box, bool checked, bool shaded, COLORREF ink)
{
  fill(dc, box, shaded ? HIGHLIGHT_FACE : COLORS.window);
  frame(dc, box, ink, 1);
  if (checked)
    check_mark(dc, { box.left + 2, box.top + 2, box.right - 2, box.bottom - 2 }, ink);
}

void draw_circle(HDC dc, const RECT& box, bool checked, bool shaded, COLORREF ink)
{
  fill_disc(dc, box, shaded ? HIGHLIGHT_FACE : COLORS.window);
  ring(dc, box, ink);
  int side = box.right - box.left;
  int inset = std::max(3, side * 3 / 10);
  if (checked)
    fill_disc(dc, { box.left + inset, box.top + inset, box.right - inset, box.bottom - inset }, ink);
}

void paint(HWND window, const CheckButton& button, const Kind& kind)
{
  ControlPaint painting(window, button.font);
  HDC dc = painting.dc();
  RECT client = painting.client();
  fill(dc, client, COLORS.window);
  bool enabled = IsWindowEnabled(window);
  COLORREF ink = enabled ? COLORS.frame : COLORS.disabled_text;
  RECT box = mark_rect(dc, client);
  bool shaded = button.highlighted || button.push.pressed();
  if (kind.mark == Mark::Box)
    draw_box(dc, box, button.check == BST_CHECKED, shaded, ink);
  else
    draw_circle(dc, box, button.check == BST_CHECKED, shaded, ink);

  WCHAR text[256] {};
  GetWindowTextW(window, text, 256);
  RECT label { box.right + TEXT_GAP, client.top, client.right, client.bottom };
  SetTextColor(dc, enabled ? COLORS.text : COLORS.disabled_text);
  DrawTextW(dc, text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (button.push.focused() && text[0]) {
    SIZE size = text_size(dc, text);
    int top = client.top + (client.bottom - client.top - size.cy) / 2;
    RECT around { label.left - 1, top - 1, std::min<LONG>(label.left + size.cx + 1, client.right), top + size.cy + 1 };
    frame(dc, around, COLORS.focus, 1);
  }
}

// A radio button holds WS_TABSTOP while it is checked, so that Tab into its
// group lands on the checked one.
void set_radio_tab_stop(HWND window, bool checked)
{
  LONG style = GetWindowLongW(window, GWL_STYLE);
  DWORD type = style & BS_TYPEMASK;
  if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
    return;
  LONG wanted = checked ? (style | WS_TABSTOP) : (style & ~LONG(WS_TABSTOP));
  if (wanted != style)
    SetWindowLongW(window, GWL_STYLE, wanted);
}

void set_check(HWND window, CheckButton& button, UINT state)
{
  UINT check = state == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
  set_radio_tab_stop(window, check == BST_CHECKED);
  if (button.check == check)
    return;
  button.check = check;
  repaint(window);
}

// An automatic radio button checks itself and clears the other automatic
// radio buttons of its group.
void check_radio_in_group(HWND window, CheckButton& button)
{
  HWND parent = GetParent(window);
  for (HWND other : user::group_controls(parent, window)) {
    if (other == window || !IsWindow(other))
      continue;
    const Kind* kind = kind_of(other);
    if (kind && kind->type == BS_AUTORADIOBUTTON)
      SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  set_check(window, button, BST_CHECKED);
}

void click(HWND window, CheckButton& button, const Kind& kind)
{
  if (kind.checking == Checking::Automatic) {
    if (kind.mark == Mark::Box)
      set_check(window, button, button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else
      check_radio_in_group(window, button);
  }
  notify_parent(window, BN_CLICKED);
}

LRESULT state_of(const CheckButton& button)
{
  return button.check | (button.highlighted || button.push.pressed() ? BST_PUSHED : 0)
      | (button.push.focused() ? BST_FOCUS : 0);
}

LRESULT handle(HWND window, CheckButton& button, const Kind& kind, UINT message, WPARAM wParam, LPARAM lParam)
{
  PushResult pushed = handle_push(window, button.push, message, wParam, lParam, { {}, true, true });
  if (pushed == PushResult::Clicked)
    click(window, button, kind);
  if (pushed != PushResult::NotTaken)
    return 0;
  switch (message) {
  case WM_PAINT:
    paint(window, button, kind);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_GETDLGCODE:
    return DLGC_BUTTON | (kind.mark == Mark::Circle ? DLGC_RADIOBUTTON : 0);
  case BM_GETCHECK:
    return button.check;
  case BM_SETCHECK:
    set_check(window, button, UINT(wParam));
    return 0;
  case BM_GETSTATE:
    return state_of(button);
  case BM_SETSTATE:
    if (button.highlighted != (wParam != 0)) {
      button.highlighted = wParam != 0;
      repaint(window);
    }
    return 0;
  case BM_CLICK:
    click(window, button, kind);
    return 0;
  case WM_SETFONT:
    button.font = reinterpret_cast<HFONT>(wParam);
    if (lParam)
      repaint(window);
    return 0;
  case WM_GETFONT:
    return LRESULT(button.font);
  case WM_SETTEXT:
  case WM_ENABLE:
  case WM_STYLECHANGED:
    repaint(window);
    return DefWindowProcW(window, message, wParam, lParam);
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK check_button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  CheckButton* button = user::record_of<CheckButton>(window);
  const Kind* kind = kind_of(window);
  if (!button || !kind)
    return DefWindowProcW(window, message, wParam, lParam);
  return handle(window, *button, *kind, message, wParam, lParam);
}

// Each window of the class goes to the procedure of its kind.
LRESULT CALLBACK button_class_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  WNDPROC procedure = kind_of(window) ? check_button_procedure : push_button_procedure();
  return procedure(window, message, wParam, lParam);
}

}

ControlClass button_class() { return { button_class_procedure, user::make_record<ButtonState> }; }

}
