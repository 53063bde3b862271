// The platform API on desktop Windows: the desktop flavour of
// platform/win32.h, found first on the port's include path, so the program's
// sources include it unchanged. The system's headers, and what the handheld
// has beyond them (the shell's calls and a few differences of the core
// calls), implemented by the port in ports/win32.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

// The system declares WinMain with a narrow command line; the program's
// own takes a wide one (the port's entry calls it), so the system's
// declaration is kept out of the way.
#define WinMain SystemWinMain
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#undef WinMain

#include <cstdint>

// SHFullScreen: the window covers the task bar (hide) or gives it back (show).
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
BOOL WINAPI SHFullScreen(HWND hwndRequester, DWORD dwState);

// SHRecognizeGesture: tap and hold, the stylus still for 500 ms within 5 pixels.
#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define GN_CONTEXTMENU 1000
struct SHRGINFO {
  DWORD cbSize;
  HWND hwndClient;
  POINT ptDown;
  DWORD dwFlags;
};
typedef SHRGINFO* PSHRGINFO;
DWORD WINAPI SHRecognizeGesture(SHRGINFO* shrg);

// SHInitDialog: sizes a dialog to the screen and gives it a Done (OK) button.
#define SHIDIM_FLAGS 0x00000001
#define SHIDIF_DONEBUTTON 0x00000001
#define SHIDIF_SIZEDLG 0x00000002
#define SHIDIF_SIZEDLGFULLSCREEN 0x00000004
#define SHIDIF_SIPDOWN 0x00000008
#define SHIDIF_FULLSCREENNOMENUBAR 0x00000010
#define WS_EX_CAPTIONOKBTN 0x80000000L
struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
typedef SHINITDLGINFO* PSHINITDLGINFO;
BOOL WINAPI SHInitDialog(PSHINITDLGINFO pshidi);

// SHGetAppKeyAssoc: the virtual key (0xC1 to 0xC5) of the hardware button
// whose command line under SOFTWARE\Microsoft\Shell\Keys runs the program.
BYTE WINAPI SHGetAppKeyAssoc(LPCWSTR ptszApp);

// SHCreateMenuBar: a menu bar docked at the bottom of its parent, built from
// the RCDATA description and the menu of nToolBarId.
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010
struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
  COLORREF clrBk;
};
typedef SHMENUBARINFO* PSHMENUBARINFO;
BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* pmbi);
#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)
#define SHCMBM_GETMENU (WM_USER + 402)

// CommandBar_AddBitmap: adds a bitmap resource's images to a command bar
// (or menu bar); returns the index of the first.
int WINAPI CommandBar_AddBitmap(HWND hwndCB, HINSTANCE hInst, int idBitmap, int iNumImages, int iImageWidth,
    int iImageHeight);

// GetProcAddressW: the handheld names entry points in UTF-16.
FARPROC WINAPI GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);

// The handheld's CreateProcessW takes no startup information and may be
// given no process information (the handles are then closed); the
// desktop's needs both, so calls go through the port's own.
BOOL WINAPI HandheldCreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
    LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
    LPPROCESS_INFORMATION lpProcessInformation);
#define CreateProcessW HandheldCreateProcessW

// The handheld's RegOpenKeyExW takes no access rights (samDesired is
// reserved, 0) and a key it opens can be read and written; the desktop's
// would open it with no rights at all, so 0 asks for reading and writing.
LONG WINAPI HandheldRegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
#define RegOpenKeyExW HandheldRegOpenKeyExW

// The handheld's property sheets: PSH_MAXIMIZE makes the sheet full screen
// (the desktop reads that bit as an old wizard style, so the port's
// PropertySheetW takes it off: the program places its sheet itself), and
// the callback may be asked for the sheet's version and a help link's text
// (the desktop asks for neither).
#define PSH_MAXIMIZE 0x00002000
#define PSCB_GETVERSION 3
#define PSCB_GETLINKTEXT 5
INT_PTR WINAPI HandheldPropertySheetW(LPCPROPSHEETHEADERW header);
#define PropertySheetW HandheldPropertySheetW
