// The changes of the window tree that several API functions share. Each
// keeps the update regions right: what a change uncovers is added to the
// update regions of the windows that now show there.
#pragma once

#include "platform/user/window.h"

namespace user {

enum class Repaint { No, Yes };
enum class Activation { No, Yes };

// Shows a hidden window (WM_SHOWWINDOW first), invalidates it wholly with its
// descendants, and activates it when asked and it is a top-level window.
void show_window(HWND window, Activation activation);
// Hides a visible window (WM_SHOWWINDOW first); focus, capture and
// activation leave it.
void hide_window(HWND window);
// Nothing happens when the rectangle does not change. Otherwise WM_MOVE and
// WM_SIZE follow, and the window is repainted wholly when its size changed or
// when asked.
void move_window(HWND window, const platform::IntRect& rect, Repaint repaint);
// Owned windows and children go first; WM_DESTROY reaches the window before
// its children, WM_NCDESTROY after them; then every handle goes stale.
void destroy_window(HWND window);

}
