// Counts heap allocations made through operator new in the test program that
// uses it (the object file replaces the global operator new), and can make
// one of them fail.
#pragma once

#include <cstdint>

namespace testenv {

uint64_t heapAllocations();

// While it lives, the allocation `index` places from now (0: the next one)
// throws std::bad_alloc; the others succeed.
class FailingAllocation {
public:
  explicit FailingAllocation(uint64_t index);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the allocation was reached and failed.
  bool failed() const;
};

}
