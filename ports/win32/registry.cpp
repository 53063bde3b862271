// The handheld's registry calls that differ from the desktop's.
#include "platform/win32.h"

#undef RegOpenKeyExW

LONG WINAPI HandheldRegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
  return RegOpenKeyExW(key, subKey, options, access ? access : KEY_READ | KEY_WRITE, result);
}
