// What part of the screen each window may draw on: its rectangle within its
// ancestors and the screen, less the windows above it and its own visible
// children. Cached per window and recomputed only after the tree changed.
#pragma once

#include "platform/user/window.h"

namespace user {

// Screen coordinates; empty when the window or an ancestor is hidden.
const gdi::Region& visible_region(Window& window);

// Registers the answer to the graphics engine's placement question
// (idempotent; done when the first window is created).
void install_placement_query();

}
