#include "platform/device/lifecycle.h"

namespace device::detail {

void bring_up_layers()
{
}

void tear_down_layers()
{
}

}
