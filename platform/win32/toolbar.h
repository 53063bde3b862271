// The common controls' toolbar, which the shell's menu bar is made of: its
// buttons, their image strip and their tooltips.
#pragma once

#include "platform/win32/user.h"

#define TOOLBARCLASSNAMEW u"ToolbarWindow32"

#define TB_ISBUTTONPRESSED (WM_USER + 12)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_ADDBUTTONSW (WM_USER + 68)
// wParam: the number of texts; lParam: an array of text pointers, one for
// each button in order (none: no tooltip). The texts are copied.
#define TB_SETTOOLTIPS (WM_USER + 81)

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08

#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_DROPDOWN 0x08
#define TBSTYLE_AUTOSIZE 0x10

#define I_IMAGENONE (-2)

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[2];
  DWORD_PTR dwData;
  INT_PTR iString; // -1: no text; else a text pointer
};
typedef TBBUTTON* LPTBBUTTON;

// TB_ADDBITMAP: wParam the number of images, lParam this record.
struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};
typedef TBADDBITMAP* LPTBADDBITMAP;

// Adds iNumImages images of iImageWidth x iImageHeight from bitmap resource
// idBitmap of hInst to the bar's image list; returns the index of the first
// one, or -1.
int CommandBar_AddBitmap(HWND hwndCB, HINSTANCE hInst, int idBitmap, int iNumImages, int iImageWidth,
    int iImageHeight);
