// The last error, device time and the string functions of the API.
#include "platform/device/device.h"
#include "platform/kernel/wide_string.h"
#include "platform/win32/kernel.h"

namespace {

DWORD& last_error()
{
  static DWORD error = ERROR_SUCCESS;
  return error;
}

}

DWORD GetLastError() { return last_error(); }

void SetLastError(DWORD error) { last_error() = error; }

DWORD GetTickCount() { return device::tick_count(); }

int lstrlenW(LPCWSTR text) { return int(kernel::wide_view(text).size()); }

int lstrcmpiW(LPCWSTR first, LPCWSTR second)
{
  if (!first || !second)
    return first == second ? 0 : first ? 1 : -1;
  return kernel::compare_ignoring_case(first, second);
}
