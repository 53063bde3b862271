// Shared pieces of the API functions.
#pragma once

#include "platform/gdi/tables.h"
#include "platform/win32/gdi.h"

#include <exception>

namespace gdi {

// Runs an API function's body; running out of memory becomes the failure
// value with ERROR_NOT_ENOUGH_MEMORY, so nothing throws to the caller.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body)
{
  try {
    return body();
  } catch (const std::exception&) {
    set_error(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

inline int region_type(const Region& region)
{
  return region.empty() ? NULLREGION : region.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

template <typename Handle>
uint64_t value_of(Handle handle) { return platform::handle_value(handle); }

template <typename Handle>
Handle refuse(Handle failure, DWORD error = ERROR_INVALID_HANDLE)
{
  set_error(error);
  return failure;
}

}
