#include "platform/device/lifecycle.h"

#include "platform/user/input.h"

namespace device::detail {

void bring_up_layers()
{
}

void tear_down_layers()
{
  user::reset();
}

}
