#include "platform/device/lifecycle.h"

#include "platform/kernel/libraries.h"
#include "platform/shell/shell_windows.h"
#include "platform/user/hot_keys.h"
#include "platform/user/input.h"

namespace device::detail {

void bring_up_layers()
{
  // Through void (*)(), the type that converts to and from any function type.
  kernel::provide_export(u"\\Windows\\coredll.dll", u"UnregisterFunc1",
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&UnregisterFunc1)));
  shell::create_windows();
}

void tear_down_layers()
{
  shell::forget_windows();
  user::reset();
}

}
