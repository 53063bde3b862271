// The pop-up menu that TrackPopupMenuEx has open, for the shell and tests.
#pragma once

#include "platform/win32.h"

namespace controls {

// The open pop-up's window, or none.
HWND open_popup_menu();
// An item's rectangle on the screen ({} when no menu is open or no such item).
RECT open_popup_item_rect(int index);
// The highlighted item, or -1.
int open_popup_hot_item();

}
