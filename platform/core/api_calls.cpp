/*
 * Keeps every constructed counter on one intrusive linked list, newest first; lookups stop at the
 * first matching name, resets walk it all.
 */
#include "platform/core/api_calls.h"

namespace platform {
namespace {

ApiCallCounter*& first_counter()
{
  // Function-local, so a counter constructed during static initialisation still finds the head
  // ready.
  static ApiCallCounter* first = nullptr;
  return first;
}

}

ApiCallCounter::ApiCallCounter(const char* function)
    : m_function(function)
    , m_next(first_counter())
{
  first_counter() = this;
}

uint64_t api_calls(std::string_view function)
{
  for (const ApiCallCounter* counter = first_counter(); counter; counter = counter->m_next)
    if (function == counter->m_function)
      return counter->m_calls;
  return 0;
}

void reset_api_calls()
{
  for (ApiCallCounter* counter = first_counter(); counter; counter = counter->m_next)
    counter->m_calls = 0;
}

}
