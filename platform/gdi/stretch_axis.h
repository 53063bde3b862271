// Walking one axis of a stretch (see StretchAxis in blit.h).
#pragma once

#include "platform/gdi/blit.h"

namespace gdi {

// The target coordinates [first, last) of the axis whose source pixel lies
// inside [0, source_limit).
struct AxisSpan {
  int64_t first;
  int64_t last;
};
AxisSpan readable_span(const StretchAxis& axis, int64_t source_limit);

// The source coordinate of target coordinate c, then of c + 1, c + 2, ...
// without multiplying: the numerator (2i + 1) * source_size is kept as a
// quotient and remainder of 2 * dest_size.
class AxisWalker {
public:
  AxisWalker(const StretchAxis& axis, int64_t c);
  int32_t source() const { return int32_t(m_origin + m_quotient); }
  void next()
  {
    m_quotient += m_step_quotient;
    m_remainder += m_step_remainder;
    if (m_remainder >= m_divisor) {
      m_remainder -= m_divisor;
      ++m_quotient;
    }
  }

private:
  int64_t m_origin;
  int64_t m_divisor;
  int64_t m_quotient;
  int64_t m_remainder;
  int64_t m_step_quotient;
  int64_t m_step_remainder;
};

// The whole factor z when the target is exactly z times the source, else 0.
inline int64_t whole_factor(const StretchAxis& axis)
{
  return axis.dest_size % axis.source_size == 0 ? axis.dest_size / axis.source_size : 0;
}

}
