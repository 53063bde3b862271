// The Options sheet: the Lens and the Control pages, modal over the main
// window.
#pragma once

#include "platform/win32.h"

void ShowOptionsSheet();
int CALLBACK OptionsSheetCallback(HWND sheet, UINT message, LPARAM lParam);
