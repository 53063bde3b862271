// The program's process-wide handles and flags.
#pragma once

#include "platform/win32.h"

// Height of the shell's task bar at the top and of the menu bar at the bottom.
constexpr int MENU_BAR_HEIGHT = 26;

struct AppStateRecord {
  HINSTANCE instance;
  HWND mainWindow;
  HWND menuBar;
  HWND taskBar;
  HWND inputPanelButton;
  HKEY settingsKey;
  int32_t dialogOpen;
  // Set by the exit steps: stylus, key and paint messages that still arrive
  // before the loop ends are dropped, so nothing is drawn from the released
  // snapshot and full-screen mode is not entered again.
  int32_t exiting;
};

extern AppStateRecord AppState;
