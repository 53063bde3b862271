/*
 * Maps target pixel i to source_origin + floor((2i + 1) * source_size / (2 * dest_size)) in
 * integers. readable_span inverts that rule to find which targets read inside the source, while
 * AxisWalker evaluates it once and prepares the step for next().
 */
#include "platform/gdi/stretch_axis.h"

#include <algorithm>

namespace gdi {
namespace {

using Wide = __int128;

// Plain division truncates towards zero, so negatives are adjusted: floor_div(-5, 4) is -(8 / 4) =
// -2.
Wide floor_div(Wide n, Wide d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
Wide ceil_div(Wide n, Wide d) { return -floor_div(-n, d); }

}

// source(i) >= -source_origin  <=>  (2i + 1) sw >= 2 dw k   with k = -source_origin
// source(i) <  m                <=>  (2i + 1) sw <  2 dw m   with m = limit - source_origin
AxisSpan readable_span(const StretchAxis& axis, int64_t source_limit)
{
  Wide two_dw = Wide(2) * axis.dest_size, sw = axis.source_size;
  Wide k = -Wide(axis.source_origin);
  Wide m = Wide(source_limit) - axis.source_origin;
  if (m <= 0)
    return { axis.dest_origin, axis.dest_origin };
  Wide first = k <= 0 ? 0 : std::max<Wide>(0, ceil_div(two_dw * k - sw, 2 * sw));
  // With sizes 2 to 6, origin 0 and limit 1, this is ceil(10 / 4) = 3: targets 0 to 2 read source
  // 0.
  Wide last = std::min<Wide>(axis.dest_size, ceil_div(two_dw * m - sw, 2 * sw));
  if (last < first)
    last = first;
  return { axis.dest_origin + int64_t(first), axis.dest_origin + int64_t(last) };
}

AxisWalker::AxisWalker(const StretchAxis& axis, int64_t c)
    : m_origin(axis.source_origin)
    , m_divisor(2 * axis.dest_size)
{
  Wide numerator = (Wide(2) * (c - axis.dest_origin) + 1) * axis.source_size;
  m_quotient = int64_t(numerator / m_divisor);
  m_remainder = int64_t(numerator % m_divisor);
  m_step_quotient = (2 * axis.source_size) / m_divisor;
  m_step_remainder = (2 * axis.source_size) % m_divisor;
}

}
