// The main window's commands.
#pragma once

#include "platform/win32.h"

// WM_COMMAND: the command is the low 16 bits of wParam. Returns 0 for a
// handled command, else the result of DefWindowProcW.
LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam);
