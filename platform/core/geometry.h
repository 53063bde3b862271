// Rectangles in 32-bit coordinates, right and bottom exclusive, and the
// saturation that brings 64-bit arithmetic on them back into that range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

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

// The common part; the empty rectangle when there is none.
inline IntRect intersect(const IntRect& a, const IntRect& b)
{
  IntRect r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
  return r.empty() ? IntRect {} : r;
}

}
