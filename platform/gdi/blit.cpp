/*
 * Copies pixels one to one between surfaces. copy_pixels cuts the area down to pixels that have a
 * source, has detach_from set aside what shares the target's memory, then copies row by row inside
 * the clip. The detached copy lives in the context's scratch, so it holds only until that scratch
 * is used again.
 */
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
  // Edges are clamped one by one, so an inverted or outlying rectangle ends up without area and
  // becomes the default one.
  return out.empty() ? IntRect {} : out;
}

// The copy keeps the source's size, so coordinates stay as they are; only
// the rectangle that will be read is filled in.
const Surface& detach_from(const Surface& source, const DrawTarget& target, const IntRect& needed)
{
  IntRect area = intersect(needed, source.bounds());
  if (source.top_row != target.surface.top_row || !source.top_row || area.empty())
    return source;
  size_t row_bytes = size_t(source.stride < 0 ? -source.stride : source.stride);
  Surface& copy = target.scratch->detached_surface;
  copy = source;
  copy.top_row = room(target.scratch->detached, row_bytes * size_t(source.height));
  // The copy is stored top-down even when the source's stride is negative.
  copy.stride = ptrdiff_t(row_bytes);
  uint32_t bits = format_ops(source).bits_per_pixel;
  // Byte range covering the columns, rounded outwards: 4-bit columns 3 to 12 (right = 13) give
  // first = 1 and last = 7.
  size_t first = size_t(area.left) * bits / 8, last = (size_t(area.right) * bits + 7) / 8;
  for (int32_t y = area.top; y < area.bottom; ++y)
    std::memcpy(copy.row(y) + first, source.row(y) + first, last - first);
  return copy;
}

void copy_pixels(const DrawTarget& target, const Rect64& area, const Surface& source, int64_t dx, int64_t dy)
{
  Rect64 readable { area.left, area.top, area.right, area.bottom };
  // Solves 0 <= x + dx < width for x: with dx = -5 the columns start at 5.
  readable.left = std::max(readable.left, -dx);
  readable.top = std::max(readable.top, -dy);
  readable.right = std::min(readable.right, int64_t(source.width) - dx);
  readable.bottom = std::min(readable.bottom, int64_t(source.height) - dy);
  IntRect limit = clamp_to(readable, target.surface.bounds());
  if (limit.empty())
    return;
  IntRect written = intersect(target.clip->bounds(), limit);
  IntRect read { int32_t(written.left + dx), int32_t(written.top + dy), int32_t(written.right + dx), int32_t(written.bottom + dy) };
  const Surface& from = detach_from(source, target, read);
  RowCopier copier(from, target.surface);
  for_each_clipped(target, limit, [&](const IntRect& r) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      copier.copy(int32_t(r.left + dx), int32_t(y + dy), r.left, y, r.right - r.left);
  });
}

}
