// Where the shell's windows lie on the screen. The shell places its bars
// here and the window system keeps a default-placed window below the task
// bar, so both read these sizes.
#pragma once

#include "platform/core/geometry.h"

namespace platform {

// The task bar: a band along the top of the screen, its full width.
constexpr int TASK_BAR_HEIGHT = 26;

// The input-panel button: at the bottom right corner of the screen, over the
// right end of the band where programs put their menu bar.
constexpr int INPUT_PANEL_BUTTON_WIDTH = 32;
constexpr int INPUT_PANEL_BUTTON_HEIGHT = 26;

inline IntRect task_bar_rect(int screen_width)
{
  return { 0, 0, screen_width, TASK_BAR_HEIGHT };
}

inline IntRect input_panel_button_rect(int screen_width, int screen_height)
{
  return { screen_width - INPUT_PANEL_BUTTON_WIDTH, screen_height - INPUT_PANEL_BUTTON_HEIGHT, screen_width,
    screen_height };
}

}
