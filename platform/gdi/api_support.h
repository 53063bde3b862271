// Shared pieces of the API functions.
#pragma once

#include "platform/core/api_boundary.h"
#include "platform/gdi/tables.h"
#include "platform/win32/gdi.h"

#include <utility>

namespace gdi {

// Runs an API function's body inside the API boundary (core/api_boundary.h).
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body)
{
  return platform::api_call<Result>(failure, std::forward<Body>(body));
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
