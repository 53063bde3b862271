// Regions as y-x-banded lists of end-exclusive rectangles: sorted by top, then
// left; rectangles of one band share top and bottom, do not overlap or touch
// horizontally, and adjacent bands that could merge are merged.
#pragma once

#include "platform/core/geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

using platform::IntRect;
using platform::intersect;
using platform::saturate;

enum class RegionOp { And, Or, Xor, Diff, Copy };

class Region {
public:
  // Room for the shapes the lens makes (a rectangle minus another is at most
  // four), so regions reused from the handle tables never grow on that path.
  static constexpr size_t INITIAL_RECTS = 8;

  Region() { reserve(INITIAL_RECTS); }
  explicit Region(const IntRect& rect)
      : Region()
  {
    set_rect(rect);
  }
  void reserve(size_t rects)
  {
    m_rects.reserve(rects);
    m_scratch.reserve(rects);
  }

  void clear() { m_rects.clear(); }
  // An empty rectangle gives the empty region.
  void set_rect(const IntRect& rect);
  void assign(const Region& other);

  // this = a op b (Copy: this = a). `this` may be a or b. Keeps the banded
  // invariant. Allocates only when the result outgrows earlier results.
  void combine(const Region& a, const Region& b, RegionOp op);
  void intersect_rect(const IntRect& rect);
  // Moves every rectangle; coordinates saturate at the 32-bit range.
  void offset(int32_t dx, int32_t dy);

  bool empty() const { return m_rects.empty(); }
  bool contains(int32_t x, int32_t y) const;
  IntRect bounds() const;
  const std::vector<IntRect>& rects() const { return m_rects; }

  // True when the rectangle list holds the banded invariant (for tests).
  bool is_banded() const;

private:
  std::vector<IntRect> m_rects;
  std::vector<IntRect> m_scratch; // reused between combines, so steady use allocates nothing
};

}
