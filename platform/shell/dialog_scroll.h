// A dialog (or a property sheet's page) whose controls reach below the
// space it is given scrolls vertically: a scroll bar along its right edge,
// its thumb dragged or the bar tapped above or below it for a page, and a
// control that takes the focus brought into view. A dialog that fits is
// left exactly as it is.
#pragma once

#include "platform/win32.h"

namespace shell {

// Called once the dialog has its size, and again after each resize: adds,
// updates or takes away the scroll bar.
void fit_dialog_scrolling(HWND dialog);

// The scroll bar's child identifier; how far the controls are scrolled, 0
// without a bar.
constexpr int DIALOG_SCROLL_BAR_ID = 0xFFF0;
int dialog_scroll_offset(HWND dialog);

}
