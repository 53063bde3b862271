/*
 * Finds the group around a control by scanning the creation order outwards, back to a WS_GROUP
 * control and forward to the next.
 */
#include "platform/user/dialog_groups.h"

#include "platform/user/dialog_manager.h"
#include "platform/user/window_tree.h"

#include <algorithm>

namespace user {
namespace {

bool starts_group(HWND control) { return GetWindowLongW(control, GWL_STYLE) & WS_GROUP; }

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
  // With WS_GROUP on controls 0 and 3, control 1 yields 0 to 2.
  auto last = at + 1;
  while (last != order.end() && !starts_group(*last))
    ++last;
  return std::vector<HWND>(first, last);
}

}
