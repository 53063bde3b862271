// The caption of a shell dialog, drawn as the device draws one: over the
// task bar's strip, the dialog's title and, for a
// dialog with WS_EX_CAPTIONOKBTN, an OK button that sends it IDOK. The
// caption is a window owned by the dialog, so it goes with it.
#pragma once

#include "platform/win32/types.h"

namespace shell {

// Gives the dialog its caption (once; a second call repaints it).
void attach_dialog_caption(HWND dialog);

// The dialog's caption window, or none.
HWND dialog_caption_of(HWND dialog);

// Where the OK button lies within the caption, in caption coordinates.
RECT caption_ok_button_rect(int caption_width);

}
