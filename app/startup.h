// Start-up, full-screen mode and the common exit steps.
#pragma once

#include "platform/win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
BOOL StartInstance(HINSTANCE instance, int showCommand);
void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
void EnterFullScreen();
void LeaveFullScreen();
void FindShellWindows();
void QuitLens();
