// StretchBlt's work, one clip rectangle at a time. For each rectangle the
// source columns it needs are worked out once (a whole factor with a phase,
// or a table); then each run of target rows that take the same source row
// is made from that row. 32-bit targets with a factor of 2 to 5 widen the
// source row once in registers and store it to every row of the run; other
// targets make the first row of the run and copy it to the rest.
#include "platform/gdi/blit.h"

#include "platform/gdi/row_copy.h"
#include "platform/gdi/stretch_axis.h"
#include "platform/gdi/vector_width.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gdi {
namespace {

struct Pixel24 {
  uint8_t bytes[3];
};

struct Scratch {
  std::vector<int32_t> columns;
  std::vector<uint8_t> converted;
  std::vector<uint32_t> colours_in;
  std::vector<uint32_t> colours_out;
};

Scratch& scratch()
{
  static Scratch instance;
  return instance;
}

template <typename T>
T* room(std::vector<T>& buffer, size_t count)
{
  if (buffer.size() < count)
    buffer.resize(count);
  return buffer.data();
}

// Which source columns feed target columns [left, right) of one rectangle.
struct ColumnPlan {
  int32_t first_source { 0 };
  int32_t source_count { 0 };
  int64_t factor { 0 }; // whole factor, or 0: use `columns`
  int64_t phase { 0 };  // target pixels of the first source column left of `left`
  const int32_t* columns { nullptr }; // relative to first_source
};

ColumnPlan plan_columns(const StretchAxis& axis, int32_t left, int32_t right)
{
  ColumnPlan plan;
  AxisWalker walker(axis, left);
  plan.first_source = walker.source();
  plan.factor = whole_factor(axis);
  if (plan.factor) {
    plan.phase = (left - axis.dest_origin) % plan.factor;
    int64_t last = axis.source_origin + (right - 1 - axis.dest_origin) / plan.factor;
    plan.source_count = int32_t(last - plan.first_source + 1);
    return plan;
  }
  int32_t* columns = room(scratch().columns, size_t(right - left));
  for (int32_t i = 0; i < right - left; ++i, walker.next())
    columns[i] = walker.source() - plan.first_source;
  plan.columns = columns;
  plan.source_count = columns[right - left - 1] + 1;
  return plan;
}

#if defined(__SSE2__)
// Four 32-bit pixels make Z vectors; lane k of vector j repeats pixel
// (4j + k) / Z.
template <int Z, int J>
constexpr int repeat_lanes() { return ((4 * J) / Z) | (((4 * J + 1) / Z) << 2) | (((4 * J + 2) / Z) << 4) | (((4 * J + 3) / Z) << 6); }

template <int Z, int J>
__m128i repeated_four(__m128i pixels)
{
  constexpr int lanes = repeat_lanes<Z, J>();
  return _mm_shuffle_epi32(pixels, lanes);
}

template <int Z, int J>
void store_repeated(uint32_t* out, __m128i pixels)
{
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * J), repeated_four<Z, J>(pixels));
}

template <int Z, size_t... J>
void widen_four(uint32_t* out, const uint32_t* in, std::index_sequence<J...>)
{
  __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  (store_repeated<Z, int(J)>(out, pixels), ...);
}

// The same Z vectors stored to `rows` rows, `stride` bytes apart.
template <int Z, size_t... J>
void widen_four_rows(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, std::index_sequence<J...>)
{
  __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i vectors[Z] = { repeated_four<Z, int(J)>(pixels)... };
  for (int32_t r = 0; r < rows; ++r, out += stride)
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(out) + J, vectors[J]), ...);
}

// Eight 32-bit pixels make Z 256-bit vectors, stored to `rows` rows.
template <int Z, int J>
__attribute__((target("avx2"), always_inline)) inline __m256i repeated_eight(__m256i pixels)
{
  return _mm256_permutevar8x32_epi32(pixels,
      _mm256_setr_epi32((8 * J) / Z, (8 * J + 1) / Z, (8 * J + 2) / Z, (8 * J + 3) / Z, (8 * J + 4) / Z,
          (8 * J + 5) / Z, (8 * J + 6) / Z, (8 * J + 7) / Z));
}

template <int Z, size_t... J>
__attribute__((target("avx2"), always_inline)) inline void widen_eight_rows(
    uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, std::index_sequence<J...>)
{
  __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i vectors[Z] = { repeated_eight<Z, int(J)>(pixels)... };
  for (int32_t r = 0; r < rows; ++r, out += stride)
    (_mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + J, vectors[J]), ...);
}

// One target pixel in each of `rows` rows.
inline void put_column(uint8_t* at, ptrdiff_t stride, int32_t rows, uint32_t pixel)
{
  for (int32_t r = 0; r < rows; ++r, at += stride)
    std::memcpy(at, &pixel, sizeof pixel);
}

// The whole blocks of Z target pixels of `rows` rows, four source pixels at
// a time; returns how many blocks were made (the rest are fewer than four).
template <int Z>
int32_t widen_blocks_sse2(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t blocks)
{
  int32_t b = 0;
  for (; b + 4 <= blocks; b += 4)
    widen_four_rows<Z>(out + 4 * size_t(b) * Z, stride, rows, in + b, std::make_index_sequence<Z>());
  return b;
}

// The same, eight source pixels at a time.
template <int Z>
__attribute__((target("avx2"))) int32_t widen_blocks_avx2(
    uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t blocks)
{
  int32_t b = 0;
  for (; b + 8 <= blocks; b += 8)
    widen_eight_rows<Z>(out + 4 * size_t(b) * Z, stride, rows, in + b, std::make_index_sequence<Z>());
  for (; b + 4 <= blocks; b += 4)
    widen_four_rows<Z>(out + 4 * size_t(b) * Z, stride, rows, in + b, std::make_index_sequence<Z>());
  return b;
}

using BlockWidener = int32_t (*)(uint8_t*, ptrdiff_t, int32_t, const uint32_t*, int32_t);

// `count` target pixels of `rows` rows from a source row at whole factor Z;
// the first source pixel covers Z - phase of them.
template <int Z, BlockWidener Blocks>
void widen_rows_body(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t count, int32_t phase)
{
  int32_t head = std::min(Z - phase, count);
  for (int32_t k = 0; k < head; ++k)
    put_column(out + 4 * size_t(k), stride, rows, in[0]);
  ++in;
  int32_t k = head + Z * Blocks(out + 4 * size_t(head), stride, rows, in, (count - head) / Z);
  for (; k < count; ++k)
    put_column(out + 4 * size_t(k), stride, rows, in[(k - head) / Z]);
}

template <int Z>
void widen_rows_fixed(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t count, int32_t phase)
{
  if (vector_width() == VectorWidth::Avx2)
    widen_rows_body<Z, widen_blocks_avx2<Z>>(out, stride, rows, in, count, phase);
  else
    widen_rows_body<Z, widen_blocks_sse2<Z>>(out, stride, rows, in, count, phase);
}

// Widens for factors 2 to 5; false leaves the rows to the general path.
bool widen_rows(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in, int32_t count, int64_t factor,
    int64_t phase)
{
  switch (factor) {
  case 2: widen_rows_fixed<2>(out, stride, rows, in, count, int32_t(phase)); return true;
  case 3: widen_rows_fixed<3>(out, stride, rows, in, count, int32_t(phase)); return true;
  case 4: widen_rows_fixed<4>(out, stride, rows, in, count, int32_t(phase)); return true;
  case 5: widen_rows_fixed<5>(out, stride, rows, in, count, int32_t(phase)); return true;
  }
  return false;
}
#endif

// `blocks` source pixels, each written Z times.
template <typename P, int Z>
void widen_blocks(P* out, const P* in, int32_t blocks)
{
  int32_t b = 0;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<P, uint32_t>)
    for (; b + 4 <= blocks; b += 4)
      widen_four<Z>(out + b * Z, in + b, std::make_index_sequence<Z>());
#endif
  for (; b < blocks; ++b) {
    P pixel = in[b];
    for (int j = 0; j < Z; ++j)
      out[b * Z + j] = pixel;
  }
}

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
  widen_blocks<P, Z>(out, in, blocks);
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

// The source columns of the plan in the target's format.
const uint8_t* converted_row(const Surface& source, const Surface& target, int32_t row, const ColumnPlan& plan)
{
  size_t bytes = size_t(plan.source_count) * bytes_per_pixel(target.format);
  Surface line = target;
  line.top_row = room(scratch().converted, bytes);
  line.height = 1;
  line.width = plan.source_count;
  RowCopier(source, line).copy(plan.first_source, row, 0, 0, plan.source_count);
  return line.top_row;
}

// Targets with whole bytes per pixel: rows are made in place and repeated
// with memcpy.
// `rows` target rows from one source row.
template <typename P>
void stretch_run(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint8_t* in, const ColumnPlan& plan,
    int32_t count)
{
#if defined(__SSE2__)
  if constexpr (std::is_same_v<P, uint32_t>)
    if (plan.factor
        && widen_rows(out, stride, rows, reinterpret_cast<const uint32_t*>(in), count, plan.factor, plan.phase))
      return;
#endif
  stretch_row(reinterpret_cast<P*>(out), reinterpret_cast<const P*>(in), plan, count);
  for (int32_t r = 1; r < rows; ++r)
    std::memcpy(out + r * stride, out, sizeof(P) * size_t(count));
}

// Targets with whole bytes per pixel: rows are made in place.
template <typename P>
void stretch_rect(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source)
{
  bool raw = same_pixels(source, target);
  AxisWalker rows(y_axis, r.top);
  for (int32_t y = r.top; y < r.bottom;) {
    int32_t row = rows.source();
    int32_t run = 0;
    do {
      ++run;
      rows.next();
    } while (y + run < r.bottom && rows.source() == row);
    const uint8_t* in = raw ? source.row(row) + sizeof(P) * size_t(plan.first_source) : converted_row(source, target, row, plan);
    stretch_run<P>(target.row(y) + sizeof(P) * size_t(r.left), target.stride, run, in, plan, r.right - r.left);
    y += run;
  }
}

// Palette targets: rows are made as colours and written through the format.
void stretch_rect_colours(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source)
{
  int32_t width = r.right - r.left;
  uint32_t* in = room(scratch().colours_in, size_t(plan.source_count));
  uint32_t* out = room(scratch().colours_out, size_t(width));
  AxisWalker rows(y_axis, r.top);
  int32_t previous = -1;
  for (int32_t y = r.top; y < r.bottom; ++y, rows.next()) {
    int32_t row = rows.source();
    if (row != previous) {
      format_ops(source).read_row(source, plan.first_source, row, plan.source_count, in);
      stretch_row(out, in, plan, width);
      previous = row;
    }
    format_ops(target).write_row(target, r.left, y, width, out);
  }
}

void stretch_one(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source)
{
  switch (bytes_per_pixel(target.format)) {
  case 2: stretch_rect<uint16_t>(target, r, plan, y_axis, source); return;
  case 3: stretch_rect<Pixel24>(target, r, plan, y_axis, source); return;
  case 4: stretch_rect<uint32_t>(target, r, plan, y_axis, source); return;
  default: stretch_rect_colours(target, r, plan, y_axis, source); return;
  }
}

}

void stretch_pixels(const DrawTarget& target, const StretchAxis& x, const StretchAxis& y, const Surface& source)
{
  AxisSpan columns = readable_span(x, source.width);
  AxisSpan rows = readable_span(y, source.height);
  IntRect limit = clamp_to({ columns.first, rows.first, columns.last, rows.last }, target.surface.bounds());
  if (limit.empty())
    return;
  IntRect written = intersect(target.clip->bounds(), limit);
  if (written.empty())
    return;
  IntRect read { AxisWalker(x, written.left).source(), AxisWalker(y, written.top).source(),
    AxisWalker(x, written.right - 1).source() + 1, AxisWalker(y, written.bottom - 1).source() + 1 };
  const Surface& from = detach_from(source, target.surface, read);
  for_each_clipped(target, limit,
      [&](const IntRect& r) { stretch_one(target.surface, r, plan_columns(x, r.left, r.right), y, from); });
}

}
