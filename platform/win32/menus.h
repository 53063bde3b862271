// Menus: loaded from a module's MENU resource and shown as pop-ups.
#pragma once

#include "platform/win32/user.h"

#define MF_STRING 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_POPUP 0x0010
#define MF_END 0x0080
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800

#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
BOOL DestroyMenu(HMENU hMenu);
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuItemCount(HMENU hMenu);
// The item's command; -1 for a pop-up or a bad position (0 for a separator).
UINT GetMenuItemID(HMENU hMenu, int nPos);

// Shows the pop-up with its corner at (x, y) in screen coordinates and runs
// until an item is chosen or the menu is dismissed (a tap outside, Escape).
// With TPM_RETURNCMD it returns the chosen command (0: none); without, it
// posts WM_COMMAND with the command to hwnd and returns whether one was
// chosen.
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
