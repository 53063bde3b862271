#include "platform/user/dialog_groups.h"

#include "platform/user/dialog_manager.h"
#include "platform/user/window_tree.h"
#include "platform/win32/commctrl.h"

#include <algorithm>

namespace user {
namespace {

bool starts_group(HWND control) { return GetWindowLongW(control, GWL_STYLE) & WS_GROUP; }

// Statics, hidden and disabled controls are passed over.
bool takes_group_focus(HWND control)
{
  Window* window = tree().find(control);
  if (!window || !window->has_visible_style() || !window->is_enabled())
    return false;
  return !(SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC);
}

}

std::vector<HWND> group_controls(HWND dialog, HWND control)
{
  std::vector<HWND> order = dialog_controls(dialog);
  auto at = std::find(order.begin(), order.end(), control);
  if (at == order.end())
    return {};
  auto first = at;
  while (first != order.begin() && !starts_group(*first))
    --first;
  auto last = at + 1;
  while (last != order.end() && !starts_group(*last))
    ++last;
  return std::vector<HWND>(first, last);
}

bool move_in_group(HWND dialog, HWND focus, bool backwards)
{
  HWND target = GetNextDlgGroupItem(dialog, focus, backwards);
  if (!target || target == focus)
    return target != nullptr;
  SetFocus(target);
  LRESULT code = SendMessageW(target, WM_GETDLGCODE, 0, 0);
  if ((code & DLGC_RADIOBUTTON) && (GetWindowLongW(target, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessageW(target, BM_CLICK, 0, 0);
  return true;
}

}

using namespace user;

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
  if (!find_or_fail(hDlg))
    return nullptr;
  std::vector<HWND> group = group_controls(hDlg, hCtl);
  if (group.empty())
    return nullptr;
  if (bPrevious)
    std::reverse(group.begin(), group.end());
  size_t start = size_t(std::find(group.begin(), group.end(), hCtl) - group.begin());
  for (size_t step = 1; step <= group.size(); ++step) {
    HWND candidate = group[(start + step) % group.size()];
    if (takes_group_focus(candidate))
      return candidate;
  }
  return hCtl;
}
