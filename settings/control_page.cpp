/*
 * Fills the Control page's list with the names of the hardware buttons and, when the page is left,
 * moves the program to the chosen button. A button's number is its index in BUTTON_KEY_PATHS, and
 * it links the list's item data, LensSettings.button and the registry key. Leaving the page first
 * stores both choices in LensSettings, because ApplyButtonChoice saves them and reads the button
 * from there.
 */
#include "settings/control_page.h"

#include "app/app_state.h"
#include "res/resource.h"
#include "settings/settings.h"

const LPCWSTR BUTTON_KEY_PATHS[BUTTON_COUNT] = {
  TEXT("SOFTWARE\\Microsoft\\Shell\\Keys\\40C1"),
  TEXT("SOFTWARE\\Microsoft\\Shell\\Keys\\40C2"),
  TEXT("SOFTWARE\\Microsoft\\Shell\\Keys\\40C3"),
  TEXT("SOFTWARE\\Microsoft\\Shell\\Keys\\40C4"),
  TEXT("SOFTWARE\\Microsoft\\Shell\\Keys\\40C5"),
};

namespace {

constexpr BYTE FIRST_BUTTON_KEY = 0xC1;
constexpr UINT FIRST_HOT_KEY = 0xC1;
constexpr UINT LAST_HOT_KEY = 0xCF;
constexpr DWORD VALUE_NAME_CAPACITY = 260;

HKEY OpenButtonKey(LPCWSTR keyPath)
{
  HKEY key = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, 0, &key) != ERROR_SUCCESS)
    return NULL;
  return key;
}

// coredll.dll's UnregisterFunc1, fetched by name; none when either is missing.
UnregisterFunc1Proc FindUnregisterFunc1(HMODULE library)
{
  if (!library)
    return NULL;
  FARPROC entry = GetProcAddressW(library, TEXT("UnregisterFunc1"));
  // Through void (*)(), the type that converts to and from any function type.
  return reinterpret_cast<UnregisterFunc1Proc>(reinterpret_cast<void (*)()>(entry));
}

}

BOOL ReadButtonName(LPCWSTR keyPath, ButtonNameBuffer name)
{
  // Emptied first, so that both ways of returning FALSE leave a terminated string.
  name[0] = 0;
  HKEY key = OpenButtonKey(keyPath);
  if (!key)
    return FALSE;
  BOOL found = FALSE;
  for (DWORD index = 0; !found; ++index) {
    WCHAR valueName[VALUE_NAME_CAPACITY];
    // RegEnumValueW overwrites both sizes with what it stored, so they are set anew for each
    // value.
    DWORD nameLength = VALUE_NAME_CAPACITY;
    DWORD type = 0;
    // Zeroed and one character longer than the call may fill: 260 bytes are 130 characters and the
    // array holds 131, so data stored without a terminator still ends in 0.
    ButtonNameBuffer data = {};
    DWORD dataSize = BUTTON_DATA_CAPACITY;
    if (RegEnumValueW(key, index, valueName, &nameLength, NULL, &type, reinterpret_cast<LPBYTE>(data), &dataSize)
        != ERROR_SUCCESS)
      break;
    if (lstrcmpiW(valueName, TEXT("Name")) == 0) {
      for (size_t i = 0; i < sizeof(ButtonNameBuffer) / sizeof(WCHAR); ++i)
        name[i] = data[i];
      found = TRUE;
    }
  }
  RegCloseKey(key);
  return found;
}

// Copies ResetCmd, with its type and byte count, over the value that AssignHardwareButton writes.
// If ResetCmd is missing or does not fit in MAX_PATH characters, the query fails and the present
// command stays.
void RestoreButtonCommand(LPCWSTR keyPath)
{
  HKEY key = OpenButtonKey(keyPath);
  if (!key)
    return;
  WCHAR command[MAX_PATH];
  DWORD type = 0;
  DWORD size = sizeof(command);
  if (RegQueryValueExW(key, TEXT("ResetCmd"), NULL, &type, reinterpret_cast<LPBYTE>(command), &size) == ERROR_SUCCESS)
    RegSetValueExW(key, TEXT(""), 0, type, reinterpret_cast<const BYTE*>(command), size);
  RegCloseKey(key);
}

void AssignHardwareButton(LPCWSTR keyPath, LPCWSTR commandLine)
{
  HKEY key = OpenButtonKey(keyPath);
  if (!key)
    return;
  DWORD size = DWORD(lstrlenW(commandLine) + 1) * sizeof(WCHAR);
  RegSetValueExW(key, TEXT(""), 0, REG_SZ, reinterpret_cast<const BYTE*>(commandLine), size);
  RegCloseKey(key);
}

// A path that does not fit (the result is then the capacity) would assign a
// command that runs nothing.
BOOL BuildCommandLine(CommandLineBuffer commandLine)
{
  commandLine[0] = 0;
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(AppState.instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return FALSE;
  commandLine[0] = u'"';
  for (DWORD i = 0; i < length; ++i)
    commandLine[1 + i] = path[i];
  commandLine[1 + length] = u'"';
  commandLine[2 + length] = 0;
  return TRUE;
}

void RegisterButtonHotKeys(UnregisterFunc1Proc unregister)
{
  for (UINT key = FIRST_HOT_KEY; key <= LAST_HOT_KEY; ++key) {
    if (unregister)
      unregister(MOD_WIN, key);
    // The key code doubles as the hot key's id. With no window given, WM_HOTKEY goes to the
    // calling thread's queue.
    RegisterHotKey(NULL, int(key), MOD_WIN, key);
  }
}

// Without a command line, or with a button outside 0 to 4 such as the -1 of an empty selection,
// the earlier button is still restored but none is assigned.
void ApplyButtonChoice()
{
  SaveSettings();
  CommandLineBuffer commandLine;
  BOOL haveCommandLine = BuildCommandLine(commandLine);

  BYTE assigned = SHGetAppKeyAssoc(TEXT("Vitrelo.exe"));
  // Must come before the assignment: if the same button is chosen again, restoring it afterwards
  // would overwrite the new command. A code of 0xC3 gives index 2, the key 40C3; a code outside
  // 0xC1 to 0xC5 restores nothing.
  if (assigned >= FIRST_BUTTON_KEY && assigned < FIRST_BUTTON_KEY + BUTTON_COUNT)
    RestoreButtonCommand(BUTTON_KEY_PATHS[assigned - FIRST_BUTTON_KEY]);

  // Both rounds of hot key registration call the function fetched from the library, so it is
  // released only after the second.
  HMODULE coredll = LoadLibraryW(TEXT("coredll.dll"));
  UnregisterFunc1Proc unregister = FindUnregisterFunc1(coredll);
  RegisterButtonHotKeys(unregister);
  if (haveCommandLine && LensSettings.button >= 0 && LensSettings.button < BUTTON_COUNT)
    AssignHardwareButton(BUTTON_KEY_PATHS[LensSettings.button], commandLine);
  RegisterButtonHotKeys(unregister);
  if (coredll)
    FreeLibrary(coredll);
}

namespace {

// A pointer taken from the table matches at once; other paths are compared as text, ignoring case.
int ButtonOfKey(LPCWSTR keyPath)
{
  for (int button = 0; button < BUTTON_COUNT; ++button)
    if (keyPath == BUTTON_KEY_PATHS[button] || lstrcmpiW(keyPath, BUTTON_KEY_PATHS[button]) == 0)
      return button;
  return -1;
}

// The entry that carries the button number; none (-1) when no entry does.
WPARAM PositionOfButton(HWND list, int32_t button)
{
  LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT position = 0; position < count; ++position)
    if (SendMessageW(list, CB_GETITEMDATA, WPARAM(position), 0) == button)
      return WPARAM(position);
  return WPARAM(-1);
}

int32_t SelectedButton(HWND list)
{
  LRESULT position = SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (position == CB_ERR)
    return -1;
  return int32_t(SendMessageW(list, CB_GETITEMDATA, WPARAM(position), 0));
}

}

void AddButtonName(LPCWSTR keyPath, HWND list)
{
  ButtonNameBuffer name;
  if (!ReadButtonName(keyPath, name))
    return;
  LRESULT position = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  if (position >= 0)
    SendMessageW(list, CB_SETITEMDATA, WPARAM(position), ButtonOfKey(keyPath));
}

void InitControlPage(HWND page)
{
  HWND list = GetDlgItem(page, IDC_BUTTON_LIST);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int button = 0; button < BUTTON_COUNT; ++button)
    AddButtonName(BUTTON_KEY_PATHS[button], list);
  // Needs the filled list. A stored button without an entry gives -1, which leaves nothing
  // selected.
  SendMessageW(list, CB_SETCURSEL, PositionOfButton(list, LensSettings.button), 0);
  SendDlgItemMessageW(page, IDC_TAP_AND_HOLD, BM_SETCHECK, WPARAM(LensSettings.tapAndHold), 0);
}

void ApplyControlPage(HWND page)
{
  LensSettings.button = SelectedButton(GetDlgItem(page, IDC_BUTTON_LIST));
  LensSettings.tapAndHold = int32_t(SendDlgItemMessageW(page, IDC_TAP_AND_HOLD, BM_GETCHECK, 0, 0));
  ApplyButtonChoice();
}

INT_PTR CALLBACK ControlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_INITDIALOG:
    InitControlPage(page);
    return TRUE;
  case WM_NOTIFY:
    // Sent on turning to the other page as well as on OK, so one sheet can apply the choice
    // several times.
    if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_KILLACTIVE)
      ApplyControlPage(page);
    return FALSE;
  case WM_COMMAND:
    return LOWORD(wParam) == IDOK ? TRUE : FALSE;
  default:
    return FALSE;
  }
}
