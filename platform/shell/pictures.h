// The pictures of the shell's windows, painted through the graphics engine
// into a context at (0, 0), at their window's size.
#pragma once

#include "platform/shell/screen_picture.h"
#include "platform/win32.h"

#include <cstdint>

namespace shell {

// The Today page: under the task bar a title band with the date, the
// owner's line and a few coloured items; a plain band along the bottom.
void paint_today_page(HDC dc, int width, int height);

// The task bar: the Start flag at the left, the clock at the right.
void paint_task_bar(HDC dc, int width, uint64_t device_ms);

// The input-panel button: a small keyboard.
void paint_input_panel_button(HDC dc);

// What fills the screen without a shell and without an image: red rises
// from left to right, green from top to bottom, and blue alternates between
// two levels in 16-pixel squares, so every region of the screen differs.
PixelPicture test_pattern(int width, int height);

}
