// The About box: the program's icon, name, version and build.
#pragma once

#include "platform/win32.h"

// Runs the About box (dialog template 103) modally, owned by the main
// window; returns when it is closed.
void ShowAbout();

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
