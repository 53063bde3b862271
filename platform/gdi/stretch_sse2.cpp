// The SSE2 row kernels of a stretch: four source pixels at a time.
#include "platform/gdi/stretch_kernels.h"

#if defined(__SSE2__)
#include "platform/gdi/stretch_simd.h"
#endif

namespace gdi {

#if defined(__SSE2__)
namespace {

struct Sse2Blocks {
  template <int Z>
  static int32_t widen(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t blocks)
  {
    int32_t b = 0;
    // Each pass loads four source pixels, so a shorter remainder is left to the caller: for 10
    // blocks this returns 8, and widen_rows fills the last two pixel by pixel.
    for (; b + 4 <= blocks; b += 4)
      simd::widen_four_rows<Z>(out + 4 * size_t(b) * Z, stride, rows, in + b, std::make_index_sequence<Z>());
    return b;
  }
};

}

const StretchKernels& sse2_stretch_kernels()
{
  static const StretchKernels table = simd::kernels<Sse2Blocks>();
  return table;
}
#else
const StretchKernels& sse2_stretch_kernels()
{
  // The entries stay null, so for_factor gives nullptr whatever the factor.
  static const StretchKernels none;
  return none;
}
#endif

}
