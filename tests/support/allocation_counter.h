// Counts heap allocations made through operator new in the test program that
// uses it (the object file replaces the global operator new).
#pragma once

#include <cstdint>

namespace testenv {

uint64_t heapAllocations();

}
