// The stylus and key handlers of the main window.
#pragma once

#include "platform/win32.h"

// Pixels the keyboard anchor moves per key press.
constexpr int32_t KEY_STEP = 5;

void OnStylusDown(HWND window, POINT point);
void OnStylusMove(POINT point);
void OnStylusUp();
void OnKeyDown(WPARAM key);
