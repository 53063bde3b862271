// Regions as y-x-banded lists of end-exclusive rectangles: sorted by top, then
// left; rectangles of one band share top and bottom, do not overlap or touch
// horizontally, and adjacent bands that could merge are merged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace gdi {

// A 64-bit coordinate brought into the 32-bit range.
inline int32_t saturate(int64_t value)
{
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

struct IntRect {
  int32_t left { 0 };
  int32_t top { 0 };
  int32_t right { 0 };  // exclusive
  int32_t bottom { 0 }; // exclusive
  bool empty() const { return right <= left || bottom <= top; }
  int64_t width() const { return int64_t(right) - left; }
  int64_t height() const { return int64_t(bottom) - top; }
  // Saturates for rectangles near the whole 32-bit plane.
  int64_t area() const
  {
    if (empty())
      return 0;
    uint64_t a = uint64_t(width()) * uint64_t(height());
    return a > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(a);
  }
  bool operator==(const IntRect&) const = default;
};

IntRect intersect(const IntRect& a, const IntRect& b);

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
