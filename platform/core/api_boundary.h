// The boundary every API function's body runs inside: nothing throws across
// the API. Running out of memory (or any other exception from inside the
// layer) becomes the function's documented failure value, with
// ERROR_NOT_ENOUGH_MEMORY as the last error.
#pragma once

#include "platform/win32/types.h"

#include <exception>
#include <type_traits>

namespace platform {

template <typename Result, typename Body>
Result api_call(Result failure, Body&& body) noexcept
{
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

// For functions that return nothing: the failure is only the last error.
template <typename Body>
void api_call_void(Body&& body) noexcept
{
  try {
    body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}
