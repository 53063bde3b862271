// Modules, the process entry, time, errors and strings.
#pragma once

#include "platform/win32/types.h"

#ifndef SW_SHOW
#define SW_SHOW 5
#endif

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

typedef INT_PTR(WINAPI* FARPROC)();

// The program's entry, called by the process entry with SW_SHOW.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

HMODULE GetModuleHandleW(LPCWSTR moduleName);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// Libraries of the device ("coredll.dll"), found by file name without regard
// to case or extension; each load needs its FreeLibrary. Entry points are
// found by name; cast the result to the entry's own type before calling it.
HMODULE LoadLibraryW(LPCWSTR fileName);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName);
BOOL FreeLibrary(HMODULE module);

// Milliseconds of device time since the device came up.
DWORD GetTickCount();

int lstrlenW(LPCWSTR text);
// Compares ignoring the case of ASCII and Latin-1 letters, unit by unit in
// lower case; null sorts first.
int lstrcmpiW(LPCWSTR first, LPCWSTR second);
