// Modules, the process entry, time, errors and strings.
#pragma once

#include "platform/win32/types.h"

#ifndef SW_SHOW
#define SW_SHOW 5
#endif

#define ERROR_MOD_NOT_FOUND 126L

// The program's entry, called by the process entry with SW_SHOW.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

HMODULE GetModuleHandleW(LPCWSTR moduleName);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// Milliseconds of device time since the device came up.
DWORD GetTickCount();

int lstrlenW(LPCWSTR text);
// Compares ignoring the case of ASCII and Latin-1 letters, unit by unit in
// lower case; null sorts first.
int lstrcmpiW(LPCWSTR first, LPCWSTR second);
