// Device time and the string functions of the API (the last error is the
// core layer's).
#include "platform/core/api_boundary.h"
#include "platform/device/device.h"
#include "platform/kernel/wide_string.h"
#include "platform/win32/kernel.h"

DWORD GetTickCount()
try {
  return device::tick_count();
} catch (...) {
  return platform::api_failure<DWORD>(0);
}

int lstrlenW(LPCWSTR text) { return int(kernel::wide_view(text).size()); }

int lstrcmpiW(LPCWSTR first, LPCWSTR second)
{
  if (!first || !second)
    return first == second ? 0 : first ? 1 : -1;
  return kernel::compare_ignoring_case(first, second);
}
