// The SSE2 row kernels of a stretch: four source pixels at a time.
#include "platform/gdi/stretch_kernels.h"

#if defined(__SSE2__)
#include "platform/gdi/stretch_simd.h"
#endif

namespace gdi {

#if defined(__SSE2__)
namespace {

template <int Z>
int32_t widen_blocks(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t blocks)
{
  int32_t b = 0;
  for (; b + 4 <= blocks; b += 4)
    simd::widen_four_rows<Z>(out + 4 * size_t(b) * Z, stride, rows, in + b, std::make_index_sequence<Z>());
  return b;
}

template <int Z>
void widen_rows(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t count, int32_t phase)
{
  simd::widen_rows<Z, widen_blocks<Z>>(out, stride, rows, in, count, phase);
}

}

const StretchKernels& sse2_stretch_kernels()
{
  static const StretchKernels kernels { { nullptr, nullptr, widen_rows<2>, widen_rows<3>, widen_rows<4>, widen_rows<5> } };
  return kernels;
}
#else
const StretchKernels& sse2_stretch_kernels()
{
  static const StretchKernels none;
  return none;
}
#endif

}
