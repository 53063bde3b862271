// The handheld's PropertySheetW on the desktop's: its PSH_MAXIMIZE is not
// passed on, since the desktop reads that bit as an old wizard style.
#include "platform/win32.h"

#undef PropertySheetW

INT_PTR WINAPI HandheldPropertySheetW(LPCPROPSHEETHEADERW header)
{
  if (!header || header->dwSize > sizeof(PROPSHEETHEADERW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  PROPSHEETHEADERW desktop {};
  CopyMemory(&desktop, header, header->dwSize);
  desktop.dwFlags &= ~DWORD(PSH_MAXIMIZE);
  return PropertySheetW(&desktop);
}
