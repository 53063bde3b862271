// Moving one row of pixels from a surface to another, converting formats.
#pragma once

#include "platform/gdi/pixel_format.h"

#include <cstring>

namespace gdi {

class RowCopier {
public:
  RowCopier(const Surface& source, const Surface& target)
      : m_source(source)
      , m_target(target)
      , m_bytes(same_pixels(source, target) ? bytes_per_pixel(source.format) : 0)
  {
  }

  // `count` pixels from source (sx, sy) to target (x, y), all inside.
  void copy(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t count) const
  {
    if (m_bytes) {
      std::memcpy(m_target.row(y) + size_t(x) * m_bytes, m_source.row(sy) + size_t(sx) * m_bytes, size_t(count) * m_bytes);
      return;
    }
    const FormatOps& from = format_ops(m_source);
    const FormatOps& to = format_ops(m_target);
    uint32_t colours[256];
    for (int32_t done = 0; done < count;) {
      int32_t n = std::min<int32_t>(count - done, 256);
      from.read_row(m_source, sx + done, sy, n, colours);
      to.write_row(m_target, x + done, y, n, colours);
      done += n;
    }
  }

private:
  const Surface& m_source;
  const Surface& m_target;
  uint32_t m_bytes;
};

}
