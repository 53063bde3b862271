// The boundary every API function's body runs inside: nothing throws across
// the API. Running out of memory (or any other exception from inside the
// layer) becomes the function's documented failure value, with
// ERROR_NOT_ENOUGH_MEMORY as the last error.
#pragma once

#include "platform/win32/types.h"

#include <exception>
#include <type_traits>

//
// An API function is written with a function-try-block whose handler is
// api_failure:
//
//   BOOL ShowWindow(HWND hWnd, int nCmdShow)
//   try {
//     ...
//   } catch (...) {
//     return platform::api_failure(FALSE);
//   }
//
// or, for a short body, api_call(FALSE, [&] { ... }).

namespace platform {

// The handler's answer: the function's failure value, with the last error.
template <typename Result>
Result api_failure(Result failure) noexcept
{
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return failure;
}

// For functions that return nothing: the failure is only the last error.
inline void api_failure() noexcept { SetLastError(ERROR_NOT_ENOUGH_MEMORY); }

// The registry's functions return their error instead of setting the last
// one.
inline LONG api_status_failure() noexcept { return ERROR_NOT_ENOUGH_MEMORY; }

template <typename Result, typename Body>
Result api_call(Result failure, Body&& body) noexcept
{
  try {
    return body();
  } catch (...) {
    return api_failure(failure);
  }
}

}
