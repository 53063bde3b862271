/*
 * Registers the control classes before the shell creates its windows, and on the way down forgets
 * those windows before user::reset runs.
 */
#include "platform/device/lifecycle.h"

#include "platform/controls/controls.h"
#include "platform/shell/shell_windows.h"
#include "platform/user/input.h"

namespace device::detail {

void bring_up_layers()
{
  controls::register_classes();
  shell::create_windows();
}

void tear_down_layers()
{
  shell::forget_windows();
  user::reset();
}

}
