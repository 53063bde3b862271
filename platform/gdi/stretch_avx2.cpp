// The AVX2 row kernels of a stretch: eight source pixels at a time, then
// four with SSE2. Compiled for AVX2 function by function, and used only when
// the processor has it (vector_width.h).
#include "platform/gdi/stretch_kernels.h"

#if defined(__SSE2__)
#include "platform/gdi/stretch_simd.h"
#endif

namespace gdi {

#if defined(__SSE2__)
namespace {

// Eight 32-bit pixels make Z 256-bit vectors.
template <int Z, int J>
__attribute__((target("avx2"), always_inline)) inline __m256i repeated_eight(__m256i pixels)
{
  return _mm256_permutevar8x32_epi32(pixels,
      _mm256_setr_epi32((8 * J) / Z, (8 * J + 1) / Z, (8 * J + 2) / Z, (8 * J + 3) / Z, (8 * J + 4) / Z,
          (8 * J + 5) / Z, (8 * J + 6) / Z, (8 * J + 7) / Z));
}

// The same Z vectors stored to `rows` rows, `stride` bytes apart.
template <int Z, size_t... J>
__attribute__((target("avx2"), always_inline)) inline void widen_eight_rows(
    uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, std::index_sequence<J...>)
{
  __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i vectors[Z] = { repeated_eight<Z, int(J)>(pixels)... };
  for (int32_t r = 0; r < rows; ++r, out += stride)
    (_mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + J, vectors[J]), ...);
}

struct Avx2Blocks {
  template <int Z>
  __attribute__((target("avx2"))) static int32_t widen(
      uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t blocks)
  {
    int32_t b = 0;
    for (; b + 8 <= blocks; b += 8)
      widen_eight_rows<Z>(out + 4 * size_t(b) * Z, stride, rows, in + b, std::make_index_sequence<Z>());
    for (; b + 4 <= blocks; b += 4)
      simd::widen_four_rows<Z>(out + 4 * size_t(b) * Z, stride, rows, in + b, std::make_index_sequence<Z>());
    return b;
  }
};

}

const StretchKernels& avx2_stretch_kernels()
{
  static const StretchKernels table = simd::kernels<Avx2Blocks>();
  return table;
}
#else
const StretchKernels& avx2_stretch_kernels()
{
  static const StretchKernels none;
  return none;
}
#endif

}
