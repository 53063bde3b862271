// The controls of dialogs: window classes whose procedures decode each
// message and hand it to a typed handler.
#pragma once

#include "platform/win32/user.h"

namespace controls {

// Registers STATIC, BUTTON, EDIT, ComboBox, msctls_trackbar32,
// SysTabControl32 and ToolbarWindow32 for the whole device (again after the
// window system was reset).
void register_classes();

// A class of the platform's own, repainted wholly when resized; nothing
// happens when it is registered already.
void register_class(const WCHAR* name, WNDPROC procedure);

WNDPROC static_window_procedure();
WNDPROC button_window_procedure();
WNDPROC edit_window_procedure();
// BUTTON's class procedure: check boxes and radio buttons to their own
// procedure, every other kind to the push button's.
WNDPROC button_class_window_procedure();
WNDPROC combo_box_window_procedure();
WNDPROC trackbar_window_procedure();
WNDPROC tab_control_window_procedure();
WNDPROC toolbar_window_procedure();

}
