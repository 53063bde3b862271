/*
 * Registers the controls' window classes by walking a table that pairs a class name with its
 * window procedure and record maker.
 */
#include "platform/controls/controls.h"
#include "platform/win32/toolbar.h"

#include <utility>

namespace controls {

void register_class(const WCHAR* name, WNDPROC procedure, user::RecordMaker make_record)
{
  WNDCLASSW description {};
  // Layouts follow the client size, so a resize has to repaint the whole window.
  description.style = CS_HREDRAW | CS_VREDRAW;
  description.lpfnWndProc = procedure;
  description.lpszClassName = name;
  user::register_class_with_record(description, make_record); // refused harmlessly when it exists
}

void register_classes()
{
  // The first entry spells out std::pair; the bare braces after it take their type from it.
  for (auto [name, control] : { std::pair { u"STATIC", static_class() }, { u"BUTTON", button_class() },
           { u"EDIT", edit_class() }, { u"ComboBox", combo_box_class() },
           { u"msctls_trackbar32", trackbar_class() }, { u"SysTabControl32", tab_control_class() },
           { TOOLBARCLASSNAMEW, toolbar_class() } })
    register_class(name, control.procedure, control.make_record);
}

}
