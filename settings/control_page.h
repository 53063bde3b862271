// The Control page's work on the shell's hardware-button keys: listing the
// buttons' names, giving a button its own command back, assigning the
// program to a button, and applying the stored choice to the keys.
#pragma once

#include "platform/win32.h"

constexpr int BUTTON_COUNT = 5;

// The keys of buttons 0 to 4, "SOFTWARE\Microsoft\Shell\Keys\40C1" to 40C5.
extern const LPCWSTR BUTTON_KEY_PATHS[BUTTON_COUNT];

// Room for a value's data of BUTTON_DATA_CAPACITY bytes and a terminator.
constexpr DWORD BUTTON_DATA_CAPACITY = 260;
typedef WCHAR ButtonNameBuffer[BUTTON_DATA_CAPACITY / sizeof(WCHAR) + 1];

// The program's command line: a quotation mark, the module path, a
// quotation mark and the terminator.
typedef WCHAR CommandLineBuffer[MAX_PATH + 3];

// The "Name" of the button's key, read as AddButtonName lists it: the key's
// values in order until the first one whose name or data does not fit.
// FALSE when the key cannot be opened or no "Name" was reached.
BOOL ReadButtonName(LPCWSTR keyPath, ButtonNameBuffer name);

void RestoreButtonCommand(LPCWSTR keyPath);
void AssignHardwareButton(LPCWSTR keyPath, LPCWSTR commandLine);

// FALSE, with an empty line, when the module's path cannot be had whole.
BOOL BuildCommandLine(CommandLineBuffer commandLine);

// The hot keys of the application buttons, 0xC1 to 0xCF with MOD_WIN,
// taken from whoever holds them (when unregister is there) and registered
// without a window.
typedef BOOL (*UnregisterFunc1Proc)(UINT modifiers, UINT virtualKey);
void RegisterButtonHotKeys(UnregisterFunc1Proc unregister);

// What ApplyControlPage does once `button` and `tapAndHold` hold the page's
// choices: saves the settings, gives the button that had the program its
// own command back and assigns the program to `button` (0 to 4).
void ApplyButtonChoice();

// The Control page (dialog 106). Each entry of the button list carries its
// button number as item data, so that the list's order (sorted by name) and
// missing names never change which button a choice stands for.
INT_PTR CALLBACK ControlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void InitControlPage(HWND page);
void AddButtonName(LPCWSTR keyPath, HWND list);
void ApplyControlPage(HWND page);
