// The stylus and the keys as the window system sees them: where the stylus
// is, which window holds the capture, and which keys are down.
#pragma once

#include "platform/win32/user.h"

namespace user {

POINT stylus_point();
HWND capture_window();
void set_capture_window(HWND window);
// Drops the capture when it lies within the window (hidden or destroyed).
void release_capture_within(HWND window);

// An input message is being removed from the queue: the key state that
// GetKeyState reports follows it, and a tap on an inactive top-level window
// activates that window first (WA_CLICKACTIVE).
void input_retrieved(const MSG& msg);

SHORT key_state(int virtual_key);
SHORT async_key_state(int virtual_key);

void reset_input();

}
