// A tooltip: a small window of text just above what it explains, shown
// without taking the activation.
#pragma once

#include "platform/win32.h"

#include <string_view>

namespace controls {

// Shows the text above `anchor` (screen coordinates), left-aligned with it
// and kept on the screen, owned by `owner`. Returns the tooltip's window.
HWND show_tooltip(HWND owner, std::u16string_view text, const RECT& anchor);

// The tooltip's text ("" for a window that is not a tooltip).
std::u16string tooltip_text(HWND tooltip);

}
