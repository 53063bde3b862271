// The UTF-8/UTF-16 conversions, under the kernel's names (they live in the
// core layer, which the registry reads too).
#pragma once

#include "platform/core/utf.h"

namespace kernel {

using platform::append_utf16;
using platform::append_utf8;
using platform::utf16_to_utf8;
using platform::utf8_to_utf16;

}
