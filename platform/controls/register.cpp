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
  register_class(u"BUTTON", button_window_procedure());
  register_class(u"EDIT", edit_window_procedure());
  register_class(TOOLBARCLASSNAMEW, toolbar_window_procedure());
}

}
