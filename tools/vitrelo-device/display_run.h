// The device on a real display (a Wayland compositor, or the X display):
// the program starts at once in a window that
// shows the device's screen, and the mouse and keyboard are its input, in
// real time. When the program ends the device keeps running on its home
// screen, and the task bar's Start menu or a hardware button assigned to
// the program starts it again; closing the window switches the device off.
#pragma once

#include "platform/win32.h"
#include "tools/vitrelo-device/options.h"
#include "tools/vitrelo-device/session_log.h"

namespace device_tool {

// Returns the tool's exit code: 0 when the window was closed, the
// display's codes when it cannot be used or goes away.
int run_on_display(const Options& options, HINSTANCE program, SessionLog& log);

}
