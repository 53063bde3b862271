// The vector row kernels of a stretch: 32-bit pixels at whole factors 2 to
// 5, one table per vector width. A kernel makes `count` target pixels in
// each of `rows` rows, `stride` bytes apart, from one source row; the first
// source pixel covers factor - phase of them. It widens the source once, in
// registers, and stores the result to every row.
#pragma once

#include "platform/gdi/vector_width.h"

#include <cstddef>
#include <cstdint>

namespace gdi {

using WidenRows = void (*)(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t count, int32_t phase);

struct StretchKernels {
  static constexpr int64_t FIRST_FACTOR = 2;
  static constexpr int64_t LAST_FACTOR = 5;
  WidenRows widen_rows[LAST_FACTOR + 1] {};

  // None for other factors, or where the build has no vector kernels.
  WidenRows for_factor(int64_t factor) const
  {
    return factor >= FIRST_FACTOR && factor <= LAST_FACTOR ? widen_rows[factor] : nullptr;
  }
};

const StretchKernels& sse2_stretch_kernels();
const StretchKernels& avx2_stretch_kernels();

// The table for the vector width in use.
inline const StretchKernels& stretch_kernels()
{
  return vector_width() == VectorWidth::Avx2 ? avx2_stretch_kernels() : sse2_stretch_kernels();
}

}
