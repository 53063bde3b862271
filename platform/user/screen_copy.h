// Moving pixels already on the screen, for a window that moved with them.
#pragma once

#include "platform/gdi/region.h"
#include "platform/user/window_tree.h"

namespace user {

// Copies the screen's pixels into `target` (screen coordinates) from where
// they lay `shift` before; sources and targets may overlap.
void copy_screen_pixels(const gdi::Region& target, ScreenPoint shift);

}
