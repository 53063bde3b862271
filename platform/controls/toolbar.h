// What the shell gives a toolbar beyond its messages.
#pragma once

#include "platform/win32.h"

namespace controls {

// The toolbar owns the menu from now on and destroys it with itself; a
// TBSTYLE_DROPDOWN button whose dwData is n opens the menu's pop-up n when
// the stylus goes down on it.
void set_toolbar_menu(HWND toolbar, HMENU menu);

// The toolbar's tooltip window while one is shown, else none.
HWND toolbar_tooltip(HWND toolbar);

// How long the stylus is held on a button before its tooltip shows.
constexpr UINT TOOLTIP_DELAY_MS = 500;

}
