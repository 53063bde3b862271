// The dialog manager's keyboard: Tab and Shift+Tab between the controls that
// take the focus, the arrow keys within a group, Enter for the default push
// button, Escape for IDCANCEL.
#include "platform/core/api_boundary.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/window_tree.h"
#include "platform/win32/commctrl.h"

#include <algorithm>

namespace user {
namespace {

// Its own styles decide, so that the focus can be placed before the dialog
// is shown.
bool takes_tab_focus(HWND control)
{
  Window* window = tree().find(control);
  return window && (window->style & WS_TABSTOP) && window->has_visible_style() && window->is_enabled();
}

bool takes_group_focus(HWND control)
{
  Window* window = tree().find(control);
  return window && window->has_visible_style() && window->is_enabled();
}

bool starts_group(HWND control)
{
  Window* window = tree().find(control);
  return window && (window->style & WS_GROUP);
}

bool is_push_button(LRESULT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

void move_focus(HWND dialog, bool backwards)
{
  HWND target = GetNextDlgTabItem(dialog, focused_control(dialog), backwards);
  if (target)
    place_dialog_focus(dialog, target);
}

void move_in_group(HWND dialog, bool backwards)
{
  HWND focus = focused_control(dialog);
  HWND target = focus ? GetNextDlgGroupItem(dialog, focus, backwards) : nullptr;
  if (!target || target == focus)
    return;
  place_dialog_focus(dialog, target);
  // An automatic radio button reached by the arrows is checked.
  if ((SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
      && (GetWindowLongW(target, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessageW(target, BM_CLICK, 0, 0);
}

void click(HWND dialog, WORD id)
{
  HWND control = GetDlgItem(dialog, id);
  if (control && !IsWindowEnabled(control))
    return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(control));
}

// Enter clicks the push button that has the focus, else the default push
// button (IDOK when there is none); a disabled one takes no Enter.
void press_default(HWND dialog)
{
  HWND focus = focused_control(dialog);
  if (focus && is_push_button(SendMessageW(focus, WM_GETDLGCODE, 0, 0))) {
    click(dialog, WORD(GetDlgCtrlID(focus)));
    return;
  }
  LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(answer) == DC_HASDEFID)
    click(dialog, LOWORD(answer));
}

bool handle_key(HWND dialog, const MSG& msg)
{
  LRESULT code = msg.hwnd ? SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, LPARAM(&msg)) : 0;
  if (code & DLGC_WANTALLKEYS)
    return false;
  switch (msg.wParam) {
  case VK_TAB:
    if (code & DLGC_WANTTAB)
      return false;
    move_focus(dialog, GetKeyState(VK_SHIFT) < 0);
    return true;
  case VK_ESCAPE:
    click(dialog, IDCANCEL);
    return true;
  case VK_LEFT:
  case VK_UP:
  case VK_RIGHT:
  case VK_DOWN:
    if (code & DLGC_WANTARROWS)
      return false;
    move_in_group(dialog, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
    return true;
  case VK_RETURN:
    press_default(dialog);
    return true;
  default:
    return false;
  }
}

}
}

using namespace user;

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
try {
  if (!find_or_fail(hDlg))
    return nullptr;
  std::vector<HWND> order = dialog_controls(hDlg);
  if (bPrevious)
    std::reverse(order.begin(), order.end());
  auto start = std::find(order.begin(), order.end(), hCtl);
  size_t first = start == order.end() ? 0 : size_t(start - order.begin()) + 1;
  for (size_t step = 0; step < order.size(); ++step) {
    HWND candidate = order[(first + step) % order.size()];
    if (takes_tab_focus(candidate))
      return candidate;
  }
  return nullptr;
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

// A group runs from a control with WS_GROUP to the control before the next
// one; the step wraps within it, over controls that are hidden or disabled.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
try {
  if (!find_or_fail(hDlg))
    return nullptr;
  std::vector<HWND> order = dialog_controls(hDlg);
  auto at = std::find(order.begin(), order.end(), hCtl);
  if (at == order.end())
    return nullptr;
  size_t index = size_t(at - order.begin());
  size_t first = index;
  while (first > 0 && !starts_group(order[first]))
    --first;
  size_t end = index + 1;
  while (end < order.size() && !starts_group(order[end]))
    ++end;
  size_t count = end - first;
  for (size_t step = 1; step < count; ++step) {
    size_t offset = bPrevious ? (index - first + count - step) % count : (index - first + step) % count;
    if (takes_group_focus(order[first + offset]))
      return order[first + offset];
  }
  return hCtl;
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

// Every message for the dialog or its controls is the dialog's: the keys it
// navigates with are handled here, the rest translated and dispatched.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
try {
  if (!lpMsg || !find_dialog(hDlg) || !lpMsg->hwnd || !tree().is_within(lpMsg->hwnd, hDlg))
    return FALSE;
  if (lpMsg->message == WM_KEYDOWN && handle_key(hDlg, *lpMsg))
    return TRUE;
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
