// The pictures of the shell's windows, drawn at their window's size.
#pragma once

#include "platform/shell/canvas.h"

#include <cstdint>

namespace shell {

// The Today page: under the task bar a title band with the date, the
// owner's line and a few coloured items; a plain band along the bottom.
Canvas draw_today_page(int width, int height);

// The task bar: the Start flag at the left, the clock at the right.
Canvas draw_task_bar(int width, uint64_t device_ms);

// The input-panel button: a small keyboard.
Canvas draw_input_panel_button();

// What fills the screen without a shell and without an image: red rises
// from left to right, green from top to bottom, and blue alternates between
// two levels in 16-pixel squares, so every region of the screen differs.
Canvas draw_test_pattern(int width, int height);

}
