// Groups of a dialog's controls: a group runs from a control with WS_GROUP
// to the next one, in creation (template) order.
#pragma once

#include "platform/win32/types.h"

#include <vector>

namespace user {

// The controls of the control's group, in order; empty when the control is
// not a child of the dialog.
std::vector<HWND> group_controls(HWND dialog, HWND control);

}
