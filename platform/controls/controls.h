// The controls of dialogs: window classes whose procedures decode each
// message and hand it to a typed handler.
#pragma once

#include "platform/win32/user.h"

namespace controls {

// Registers STATIC, BUTTON, EDIT and the toolbar for the whole device (again after the
// window system was reset).
void register_classes();

// A class of the platform's own, repainted wholly when resized; nothing
// happens when it is registered already.
void register_class(const WCHAR* name, WNDPROC procedure);

WNDPROC static_window_procedure();
WNDPROC button_window_procedure();
WNDPROC edit_window_procedure();
WNDPROC toolbar_window_procedure();

}
