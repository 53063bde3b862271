#include "platform/gdi/blit.h"

#include "platform/gdi/row_copy.h"

#include <algorithm>
#include <vector>

namespace gdi {

IntRect clamp_to(const Rect64& r, const IntRect& limit)
{
  IntRect out {
    int32_t(std::clamp<int64_t>(r.left, limit.left, limit.right)),
    int32_t(std::clamp<int64_t>(r.top, limit.top, limit.bottom)),
    int32_t(std::clamp<int64_t>(r.right, limit.left, limit.right)),
    int32_t(std::clamp<int64_t>(r.bottom, limit.top, limit.bottom)),
  };
  return out.empty() ? IntRect {} : out;
}

const Surface& detach_from(const Surface& source, const Surface& target)
{
  if (source.top_row != target.top_row || !source.top_row)
    return source;
  static std::vector<uint8_t> pixels;
  static Surface copy;
  size_t row_bytes = size_t(source.stride < 0 ? -source.stride : source.stride);
  pixels.resize(row_bytes * size_t(source.height));
  copy = source;
  copy.top_row = pixels.data();
  copy.stride = ptrdiff_t(row_bytes);
  for (int32_t y = 0; y < source.height; ++y)
    std::memcpy(copy.row(y), source.row(y), row_bytes);
  return copy;
}

void copy_pixels(const DrawTarget& target, const Rect64& area, const Surface& source, int64_t dx, int64_t dy)
{
  Rect64 readable { area.left, area.top, area.right, area.bottom };
  readable.left = std::max(readable.left, -dx);
  readable.top = std::max(readable.top, -dy);
  readable.right = std::min(readable.right, int64_t(source.width) - dx);
  readable.bottom = std::min(readable.bottom, int64_t(source.height) - dy);
  IntRect limit = clamp_to(readable, target.surface.bounds());
  if (limit.empty())
    return;
  const Surface& from = detach_from(source, target.surface);
  RowCopier copier(from, target.surface);
  for_each_clipped(*target.clip, limit, [&](const IntRect& r) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      copier.copy(int32_t(r.left + dx), int32_t(y + dy), r.left, y, r.right - r.left);
  });
}

}
