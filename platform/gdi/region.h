// Regions as y-x-banded lists of end-exclusive rectangles: sorted by top, then
// left; rectangles of one band share top and bottom, do not overlap or touch
// horizontally, and adjacent bands that could merge are merged.
#pragma once

#include <cstdint>
#include <vector>

namespace gdi {

struct IntRect {
  int32_t left { 0 };
  int32_t top { 0 };
  int32_t right { 0 };  // exclusive
  int32_t bottom { 0 }; // exclusive
  bool empty() const { return right <= left || bottom <= top; }
  int64_t area() const { return empty() ? 0 : int64_t(right - left) * int64_t(bottom - top); }
  bool operator==(const IntRect&) const = default;
};

IntRect intersect(const IntRect& a, const IntRect& b);

enum class RegionOp { And, Or, Xor, Diff, Copy };

class Region {
public:
  Region() = default;
  explicit Region(const IntRect& rect) { set_rect(rect); }

  void clear() { m_rects.clear(); }
  void set_rect(const IntRect& rect);
  void assign(const Region& other) { m_rects.assign(other.m_rects.begin(), other.m_rects.end()); }

  // this = a op b. `this` may be a or b. Keeps the banded invariant.
  void combine(const Region& a, const Region& b, RegionOp op);
  void intersect_rect(const IntRect& rect);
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
