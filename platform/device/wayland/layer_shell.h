// The layer shell's generated header names a parameter `namespace`, which
// C++ reserves: it is renamed while the header is read.
#pragma once

#include <wayland-client.h>

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
