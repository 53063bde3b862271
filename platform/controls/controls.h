// The controls of dialogs: window classes whose procedures decode each
// message and hand it to a typed handler.
#pragma once

#include "platform/user/window_record.h"
#include "platform/win32/user.h"

namespace controls {

// Registers STATIC, BUTTON, EDIT, ComboBox, msctls_trackbar32,
// SysTabControl32 and ToolbarWindow32 for the whole device (again after the
// window system was reset).
void register_classes();

// A class of the platform's own, repainted wholly when resized, each window
// with a record from `make_record` (when given); nothing happens when it is
// registered already.
void register_class(const WCHAR* name, WNDPROC procedure, user::RecordMaker make_record = nullptr);

// The window procedure of a control whose handler takes the window's
// record; a window without one gets DefWindowProcW.
template <typename Record, LRESULT (*Handle)(HWND, Record&, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK record_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  Record* record = user::record_of<Record>(window);
  return record ? Handle(window, *record, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

// A control's window procedure and the record each of its windows gets.
struct ControlClass {
  WNDPROC procedure { nullptr };
  user::RecordMaker make_record { nullptr };
};

ControlClass static_class();
ControlClass edit_class();
// BUTTON: check boxes and radio buttons and every other kind (push buttons)
// share one procedure and one record.
ControlClass button_class();
WNDPROC push_button_procedure();
ControlClass combo_box_class();
ControlClass trackbar_class();
ControlClass tab_control_class();
ControlClass toolbar_class();

}
