#include "platform/gdi/stats.h"

namespace gdi {
namespace {
uint64_t& counter()
{
  static uint64_t pixels = 0;
  return pixels;
}
}

uint64_t pixels_written() { return counter(); }
void reset_pixels_written() { counter() = 0; }
void count_pixels_written(uint64_t pixels) { counter() += pixels; }

namespace {
uint64_t call_counts[size_t(ApiCall::Count)] = {};
}

uint64_t api_calls(ApiCall call) { return call_counts[size_t(call)]; }

void reset_api_calls()
{
  for (uint64_t& count : call_counts)
    count = 0;
}

void count_api_call(ApiCall call) { ++call_counts[size_t(call)]; }

}
