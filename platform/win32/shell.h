// The handheld shell's services: full-screen mode, the tap-and-hold gesture
// and the hardware buttons' programs.
#pragma once

#include "platform/win32/types.h"

// SHFullScreen: shows or hides the shell's task bar and input-panel button.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008

BOOL SHFullScreen(HWND window, DWORD state);

// SHRecognizeGesture: with the stylus down at ptDown (client coordinates of
// hwndClient), waits until the stylus has been held still long enough
// (GN_CONTEXTMENU) or was lifted or moved away first (0). The result is
// always returned; no notification is sent.
#define SHRG_RETURNCMD 0x00000001
#define GN_CONTEXTMENU 1000

struct SHRGINFO {
  DWORD cbSize;
  HWND hwndClient;
  POINT ptDown;
  DWORD dwFlags;
};
typedef SHRGINFO* PSHRGINFO;

DWORD SHRecognizeGesture(SHRGINFO* info);

// SHInitDialog: fits a dialog to the screen and gives it the shell's caption,
// with an OK button (which sends IDOK) for SHIDIF_DONEBUTTON.
#define SHIDIM_FLAGS 0x00000001
#define SHIDIF_DONEBUTTON 0x00000001
#define SHIDIF_SIZEDLG 0x00000002
#define SHIDIF_SIZEDLGFULLSCREEN 0x00000004
#define SHIDIF_SIPDOWN 0x00000008
#define SHIDIF_FULLSCREENNOMENUBAR 0x00000010

// A dialog with this extended style has an OK button in its caption.
#define WS_EX_CAPTIONOKBTN 0x80000000L

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
typedef SHINITDLGINFO* PSHINITDLGINFO;

BOOL SHInitDialog(PSHINITDLGINFO pshidi);

// The virtual key (0xC1 to 0xC5) of the first hardware application button
// whose command line runs a program of that file name (compared without
// regard to case; a path's folders are ignored), or 0 when none does.
BYTE SHGetAppKeyAssoc(LPCWSTR ptszApp);

// SHCreateMenuBar: the shell's menu bar along the bottom of the screen, for
// the window hwndParent, from the menu-bar description nToolBarId (RCDATA
// of hInstRes: the menu's number, the button count, then seven words a
// button: image, command, state, style, string, 0, pop-up of the menu).
// The bar is a toolbar (platform/win32/toolbar.h) in hwndMB.
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
};
typedef SHMENUBARINFO* PSHMENUBARINFO;

BOOL SHCreateMenuBar(SHMENUBARINFO* pmbi);
