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
// Nothing happens when the rectangle does not change; a width or height over
// 32767 is cut to that. Otherwise WM_MOVE and WM_SIZE follow. Without
// repainting, no update region changes anywhere. With it, the pixels of the
// window and its descendants that stay in view go along with them and only
// what comes into view, of them and of the windows they uncover, is
// invalidated (all of the window when its class redraws on that resize).
void move_window(HWND window, const platform::IntRect& rect, Repaint repaint);
// WM_SIZE's width and height, each at most 32767 rather than wrapped.
LPARAM size_lparam(const platform::IntRect& rect);
// Owned windows go first. Then every window of the subtree gets WM_DESTROY,
// parents before children, and then WM_NCDESTROY, children before parents,
// its handle going stale right after.
void destroy_window(HWND window);

}
