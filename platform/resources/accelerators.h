// Accelerator tables loaded from resources, for the window manager's
// TranslateAcceleratorW.
#pragma once

#include "platform/win32/resources.h"

#include <vector>

namespace resources {

// Marks the last entry of a table in the resource; matching ignores it.
constexpr BYTE ACCELERATOR_LAST_ENTRY = 0x80;

// The table's entries in resource order, flags as stored (the last one
// carries ACCELERATOR_LAST_ENTRY); null for a handle that names no table.
const std::vector<ACCEL>* accelerator_entries(HACCEL table);

}
