#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
uint64_t allocations = 0;
bool failing = false;
uint64_t failing_allocation = 0; // the value of `allocations` that fails
bool allocation_failed = false;
}

namespace testenv {

uint64_t heapAllocations() { return allocations; }

FailingAllocation::FailingAllocation(uint64_t index)
{
  failing = true;
  failing_allocation = allocations + index;
  allocation_failed = false;
}

FailingAllocation::~FailingAllocation() { failing = false; }

bool FailingAllocation::failed() const { return allocation_failed; }

}

// The replacements pair operator new with malloc and free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
  if (failing && allocations == failing_allocation) {
    failing = false;
    allocation_failed = true;
    throw std::bad_alloc();
  }
  ++allocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

// Libraries built elsewhere (the HTML engine) take memory with the nothrow
// form and give it back with the plain delete above, so it must come from
// the same heap.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
