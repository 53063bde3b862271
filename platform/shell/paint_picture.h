// Puts a picture into a device context in one blit, through a DIB section.
#pragma once

#include "platform/shell/canvas.h"
#include "platform/win32.h"

namespace shell {

// Copies the picture to (0, 0) of the context, within its clip.
void paint_picture(HDC dc, const Canvas& picture);

}
