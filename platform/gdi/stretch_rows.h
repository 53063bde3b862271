// The portable row kernels of a stretch, for pixels of any whole number of
// bytes: a row widened by a whole factor, or picked through a column table.
// The vector kernels for 32-bit pixels are in stretch_kernels.h.
#pragma once

#include "platform/gdi/stretch_plan.h"

#include <algorithm>
#include <cstring>

namespace gdi {

struct Pixel24 {
  uint8_t bytes[3];
};

// `count` target pixels from a source row at whole factor Z; the first
// source pixel covers Z - phase of them.
template <typename P, int Z>
void widen_fixed(P* out, const P* in, int32_t count, int32_t phase)
{
  int32_t head = std::min(Z - phase, count);
  for (int32_t k = 0; k < head; ++k)
    out[k] = in[0];
  out += head;
  count -= head;
  ++in;
  int32_t blocks = count / Z;
  for (int32_t b = 0; b < blocks; ++b) {
    P pixel = in[b];
    for (int j = 0; j < Z; ++j)
      out[b * Z + j] = pixel;
  }
  for (int32_t k = 0; k < count - blocks * Z; ++k)
    out[blocks * Z + k] = in[blocks];
}

template <typename P>
void widen(P* out, const P* in, int32_t count, int64_t factor, int64_t phase)
{
  switch (factor) {
  case 1: std::memcpy(out, in, sizeof(P) * size_t(count)); return;
  case 2: widen_fixed<P, 2>(out, in, count, int32_t(phase)); return;
  case 3: widen_fixed<P, 3>(out, in, count, int32_t(phase)); return;
  case 4: widen_fixed<P, 4>(out, in, count, int32_t(phase)); return;
  case 5: widen_fixed<P, 5>(out, in, count, int32_t(phase)); return;
  }
  for (int32_t k = 0; k < count; ++in) {
    int64_t run = std::min<int64_t>(factor - phase, count - k);
    std::fill_n(out + k, run, *in);
    k += int32_t(run);
    phase = 0;
  }
}

// One target row of `count` pixels by the plan.
template <typename P>
void stretch_row(P* out, const P* in, const ColumnPlan& plan, int32_t count)
{
  if (plan.factor) {
    widen(out, in, count, plan.factor, plan.phase);
    return;
  }
  for (int32_t k = 0; k < count; ++k)
    out[k] = in[plan.columns[k]];
}

}
