// What the shell gives a toolbar beyond its messages.
#pragma once

#include "platform/win32.h"

#include <optional>
#include <string>

namespace controls {

// The toolbar owns the menu from now on and destroys it with itself; a
// TBSTYLE_DROPDOWN button whose dwData is n opens the menu's pop-up n when
// the stylus goes down on it.
void set_toolbar_menu(HWND toolbar, HMENU menu);

// The toolbar's tooltip window while one is shown, else none.
HWND toolbar_tooltip(HWND toolbar);

// The tooltip text TB_SETTOOLTIPS gave the button at this position, if any.
std::optional<std::u16string> toolbar_tooltip_text(HWND toolbar, int index);

// How long the stylus is held on a button before its tooltip shows.
constexpr UINT TOOLTIP_DELAY_MS = 500;

}
