// Pieces shared by the SSE2 and AVX2 row kernels (stretch_kernels.h): four
// 32-bit pixels repeated into Z vectors, and the loop that widens a whole
// row from blocks of pixels. Only for builds with SSE2.
#pragma once

#include "platform/gdi/stretch_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace gdi::simd {

// Four 32-bit pixels make Z vectors; lane k of vector j repeats pixel
// (4j + k) / Z.
template <int Z, int J>
constexpr int repeat_lanes() { return ((4 * J) / Z) | (((4 * J + 1) / Z) << 2) | (((4 * J + 2) / Z) << 4) | (((4 * J + 3) / Z) << 6); }

template <int Z, int J>
inline __m128i repeated_four(__m128i pixels)
{
  constexpr int lanes = repeat_lanes<Z, J>();
  return _mm_shuffle_epi32(pixels, lanes);
}

// The same Z vectors stored to `rows` rows, `stride` bytes apart.
template <int Z, size_t... J>
inline void widen_four_rows(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, std::index_sequence<J...>)
{
  __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i vectors[Z] = { repeated_four<Z, int(J)>(pixels)... };
  for (int32_t r = 0; r < rows; ++r, out += stride)
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(out) + J, vectors[J]), ...);
}

// One target pixel in each of `rows` rows.
inline void put_column(uint8_t* at, ptrdiff_t stride, int32_t rows, uint32_t pixel)
{
  for (int32_t r = 0; r < rows; ++r, at += stride)
    std::memcpy(at, &pixel, sizeof pixel);
}

// A whole row: the head the phase leaves of the first source pixel, the
// blocks, then the tail. Blocks::widen<Z>(out, stride, rows, in, blocks)
// makes whole blocks of Z target pixels from `blocks` source pixels as far
// as its vectors reach, and returns how many it made.
template <typename Blocks, int Z>
void widen_rows(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t count, int32_t phase)
{
  int32_t head = std::min(Z - phase, count);
  for (int32_t k = 0; k < head; ++k)
    put_column(out + 4 * size_t(k), stride, rows, in[0]);
  ++in;
  int32_t k = head + Z * Blocks::template widen<Z>(out + 4 * size_t(head), stride, rows, in, (count - head) / Z);
  for (; k < count; ++k)
    put_column(out + 4 * size_t(k), stride, rows, in[(k - head) / Z]);
}

// The kernel table of one block widener.
template <typename Blocks>
StretchKernels kernels()
{
  return { { nullptr, nullptr, widen_rows<Blocks, 2>, widen_rows<Blocks, 3>, widen_rows<Blocks, 4>,
    widen_rows<Blocks, 5> } };
}

}
