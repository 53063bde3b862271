#include "platform/controls/controls.h"
#include "platform/win32/toolbar.h"

namespace controls {

void register_class(const WCHAR* name, WNDPROC procedure)
{
  WNDCLASSW description {};
  description.style = CS_HREDRAW | CS_VREDRAW;
  description.lpfnWndProc = procedure;
  description.lpszClassName = name;
  RegisterClassW(&description); // refused harmlessly when it exists
}

void register_classes()
{
  register_class(u"STATIC", static_window_procedure());
  register_class(u"BUTTON", button_class_window_procedure());
  register_class(u"EDIT", edit_window_procedure());
  register_class(u"ComboBox", combo_box_window_procedure());
  register_class(u"msctls_trackbar32", trackbar_window_procedure());
  register_class(u"SysTabControl32", tab_control_window_procedure());
  register_class(TOOLBARCLASSNAMEW, toolbar_window_procedure());
}

}
