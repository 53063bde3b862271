// Where the shell's windows lie on the screen (the sizes live in the core
// layer, which the window system reads too).
#pragma once

#include "platform/core/shell_layout.h"

namespace shell {

using platform::INPUT_PANEL_BUTTON_HEIGHT;
using platform::INPUT_PANEL_BUTTON_WIDTH;
using platform::input_panel_button_rect;
using platform::TASK_BAR_HEIGHT;
using platform::task_bar_rect;

}
