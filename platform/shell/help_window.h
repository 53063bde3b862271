// The help viewer's window: one top-level window of the viewer's own
// process below the task bar, the page's title in the shell's caption with
// an OK button that closes it, the page drawn by the HTML engine. A drag of
// the stylus or the Up/Down (Page Up/Down, Home/End) keys scroll it; a tap
// on a link goes to a place in the page or to another page of \Windows;
// links outside are refused and logged. A second start shows its page in
// the same window. The window keeps its page and scroll in its own record,
// which goes with it (closed, or destroyed with the device).
#pragma once

#include "platform/kernel/help_viewer.h"
#include "platform/win32/types.h"

namespace shell {

inline constexpr int HELP_VIEWER_PROCESS = 3;

void show_help_window(const kernel::HelpPage& page);

HWND help_window();     // none while no page is shown
int help_scroll_position(); // the page's first row at the window's top

}
