#include "platform/device/lifecycle.h"

#include "platform/shell/shell_windows.h"
#include "platform/user/hot_keys.h"
#include "platform/user/input.h"

namespace device::detail {

void bring_up_layers()
{
  user::provide_library_exports();
  shell::create_windows();
}

void tear_down_layers()
{
  shell::forget_windows();
  user::reset();
}

}
