// The last error: every layer sets it, so it lives at the bottom.
#include "platform/win32/types.h"

namespace {

DWORD& last_error()
{
  static DWORD error = ERROR_SUCCESS;
  return error;
}

}

DWORD GetLastError() { return last_error(); }

void SetLastError(DWORD error) { last_error() = error; }
