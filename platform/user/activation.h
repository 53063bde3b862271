// The active top-level window and the focus window.
#pragma once

#include "platform/win32/user.h"

namespace user {

HWND active_window();
HWND focus_window();

// Makes a top-level window the active one: the window losing the activation
// gets WM_ACTIVATE (WA_INACTIVE), the new one is raised with its owned
// windows and gets WM_ACTIVATE with `state`, and the focus moves into it
// unless its handler already put it there.
// Without `focus_it` the focus is left to the caller (SetFocus, which moves
// it on itself), else it goes to the window unless already within it.
void activate(HWND window, WORD state, bool focus_it = true);
// Raises a top-level window and then its owned windows above it.
void raise_with_owned(HWND window);
// Returns the previous focus window; activates the window's top-level window.
HWND set_focus(HWND window);

// Before a window is hidden or destroyed: when it is the active window the
// activation goes to its owner, else to the next visible top-level window
// below it in the z-order (or to none), and the focus follows the
// activation; otherwise the focus just leaves it.
void window_leaving(HWND window);

// DefWindowProcW's WM_ACTIVATE: a window activated and not minimized takes
// the keyboard focus.
void default_activation(HWND window, WPARAM wparam);

// While resetting, activation is not handed on.
void reset_activation(bool resetting);

}
