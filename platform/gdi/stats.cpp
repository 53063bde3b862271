/*
 * Holds two independent totals, each a static inside a function that returns it by reference, so
 * reading, resetting and adding all reach the same variable.
 */
#include "platform/gdi/stats.h"

namespace gdi {
namespace {
uint64_t& counter()
{
  static uint64_t pixels = 0;
  return pixels;
}

uint64_t& measured()
{
  static uint64_t units = 0;
  return units;
}

}

uint64_t pixels_written() { return counter(); }
void reset_pixels_written() { counter() = 0; }
void count_pixels_written(uint64_t pixels) { counter() += pixels; }

uint64_t text_units_measured() { return measured(); }
void reset_text_units_measured() { measured() = 0; }
void count_text_measured(uint64_t units) { measured() += units; }

}
