#include "commands/about.h"

#include "app/app_state.h"
#include "res/resource.h"

namespace {

// Full screen below the task bar with the caption's OK button, then moved
// up over the task bar's band (the rectangle's right and bottom edges are
// passed as the width and the height, so the box reaches the screen's top
// and keeps its bottom), with the task bar shown over it.
void OnInitAbout(HWND dialog)
{
  SHINITDLGINFO info {};
  info.dwMask = SHIDIM_FLAGS;
  info.hDlg = dialog;
  info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR;
  SHInitDialog(&info);
  RECT rect {};
  GetWindowRect(dialog, &rect);
  MoveWindow(dialog, rect.left, rect.top - MENU_BAR_HEIGHT, rect.right, rect.bottom, TRUE);
  SetForegroundWindow(dialog);
  SHFullScreen(dialog, SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON);
}

}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
  switch (message) {
  case WM_INITDIALOG:
    OnInitAbout(dialog);
    return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) != IDOK)
      return FALSE;
    SHFullScreen(dialog, SHFS_HIDESIPBUTTON);
    EndDialog(dialog, 1);
    return TRUE;
  default:
    return FALSE;
  }
}

void ShowAbout()
{
  HRSRC found = FindResourceW(AppState.instance, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
  HGLOBAL loaded = LoadResource(AppState.instance, found);
  DialogBoxIndirectParamW(
      AppState.instance, static_cast<LPCDLGTEMPLATEW>(loaded), AppState.mainWindow, AboutDlgProc, 0);
}
