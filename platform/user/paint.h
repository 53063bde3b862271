// Default painting behaviour shared with the default window procedure.
#pragma once

#include "platform/win32/user.h"

namespace user {

// WM_ERASEBKGND by default: fills the client area with the class's brush;
// returns 1 when it did, 0 when the class has none.
LRESULT erase_with_class_brush(HWND window, HDC dc);

}
