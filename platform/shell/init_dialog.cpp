// SHInitDialog: a dialog sized to the screen as its flags ask, with the
// shell's caption.
#include "platform/core/api_boundary.h"
#include "platform/device/device.h"
#include "platform/shell/dialog_caption.h"
#include "platform/shell/dialog_scroll.h"
#include "platform/shell/layout.h"
#include "platform/win32.h"

namespace {

// Below the task bar, down to the screen's bottom or to the top of the band
// kept for a menu bar.
void fit_to_screen(HWND dialog, DWORD flags)
{
  int width = device::config().width;
  int height = device::config().height;
  int top = shell::TASK_BAR_HEIGHT;
  if (flags & SHIDIF_FULLSCREENNOMENUBAR)
    MoveWindow(dialog, 0, top, width, height - top, TRUE);
  else if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN))
    MoveWindow(dialog, 0, top, width, height - top - shell::TASK_BAR_HEIGHT, TRUE);
}

}

BOOL SHInitDialog(PSHINITDLGINFO pshidi)
try {
  if (!pshidi || !IsWindow(pshidi->hDlg)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HWND dialog = pshidi->hDlg;
  if (pshidi->dwMask & SHIDIM_FLAGS) {
    fit_to_screen(dialog, pshidi->dwFlags);
    shell::fit_dialog_scrolling(dialog);
    if (pshidi->dwFlags & SHIDIF_DONEBUTTON)
      SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | LONG(WS_EX_CAPTIONOKBTN));
  }
  shell::attach_dialog_caption(dialog);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
