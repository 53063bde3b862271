// SHInitDialog on the desktop. The handheld fits a full-screen dialog to
// the screen below its 26-pixel task bar (down to the bottom without a menu
// bar, SHIDIF_FULLSCREENNOMENUBAR, else above the menu bar's 26 pixels) and
// puts a Done (OK) button in the dialog's caption. Here the dialog fills the
// work area below a band of the task bar's height (so a program that moves
// it up over the task bar, as the handheld's programs do, fills the work
// area), and the Done button is a push button with the identifier IDOK in
// the dialog's top-right corner.
#include "platform/win32.h"

namespace {

constexpr int TASK_BAR_HEIGHT = 26;
constexpr int MENU_BAR_HEIGHT = 26;
constexpr int DONE_WIDTH = 40;
constexpr int DONE_HEIGHT = 22;
constexpr int DONE_MARGIN = 2;

constexpr DWORD FULL_SCREEN_FLAGS = SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR;

void fill_work_area(HWND dialog, DWORD flags)
{
  RECT work {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int bottom = (flags & SHIDIF_FULLSCREENNOMENUBAR) ? work.bottom : work.bottom - MENU_BAR_HEIGHT;
  MoveWindow(dialog, work.left, work.top + TASK_BAR_HEIGHT, work.right - work.left,
      bottom - work.top - TASK_BAR_HEIGHT, TRUE);
}

void add_done_button(HWND dialog)
{
  if (GetDlgItem(dialog, IDOK))
    return;
  RECT client {};
  GetClientRect(dialog, &client);
  HWND button = CreateWindowExW(0, WC_BUTTONW, L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
      client.right - DONE_WIDTH - DONE_MARGIN, DONE_MARGIN, DONE_WIDTH, DONE_HEIGHT, dialog,
      reinterpret_cast<HMENU>(INT_PTR(IDOK)), reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
      NULL);
  SendMessageW(button, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
}

}

BOOL WINAPI SHInitDialog(PSHINITDLGINFO info)
{
  if (!info || !IsWindow(info->hDlg)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(info->dwMask & SHIDIM_FLAGS))
    return TRUE;
  if (info->dwFlags & FULL_SCREEN_FLAGS)
    fill_work_area(info->hDlg, info->dwFlags);
  if (info->dwFlags & SHIDIF_DONEBUTTON)
    add_done_button(info->hDlg);
  return TRUE;
}
