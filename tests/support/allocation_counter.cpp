#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
uint64_t allocations = 0;
}

namespace testenv {

uint64_t heapAllocations() { return allocations; }

}

// The replacements pair operator new with malloc and free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
  ++allocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
