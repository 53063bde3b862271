// The shell's menu bar along the bottom of the main window.
#pragma once

#include "platform/win32.h"

// Returns the menu bar window, or none when the shell cannot make it.
HWND CreateMenuBar(HWND owner);
