// Stand-ins for the thread's last error until the kernel services provide
// it; weak, so that the kernel's definitions take their place.
#include "platform/win32/types.h"

namespace {
DWORD fallback_error = 0;
}

__attribute__((weak)) DWORD GetLastError() { return fallback_error; }
__attribute__((weak)) void SetLastError(DWORD error) { fallback_error = error; }
