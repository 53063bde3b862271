// The copy primitives behind BitBlt and StretchBlt. Geometry comes in as
// 64-bit values in surface coordinates; the primitives clip it to the
// target's clip rectangles and write only those pixels.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/gdi/stats.h"

#include <algorithm>

namespace gdi {

struct Rect64 {
  int64_t left { 0 };
  int64_t top { 0 };
  int64_t right { 0 };
  int64_t bottom { 0 };
};

// The part of `r` inside `limit` (empty when they do not meet).
IntRect clamp_to(const Rect64& r, const IntRect& limit);

// Calls work(r) for each non-empty piece r of the target's clip inside
// `limit`, stopping at the first band below it, counts the pixels written
// and, on the screen, reports them to the device: each piece, joined with
// the one above it when they share their columns, so that the display
// shows what was written and not the rectangle around it (an L of two
// strips is two rectangles, not the square they span). Every primitive
// writes through it.
template <typename Work>
void for_each_clipped(const DrawTarget& target, const IntRect& limit, Work&& work)
{
  IntRect pending;
  for (const IntRect& piece : target.clip->rects()) {
    if (piece.top >= limit.bottom)
      break;
    IntRect r = intersect(piece, limit);
    if (r.empty())
      continue;
    work(r);
    count_pixels_written(uint64_t(r.area()));
    if (!target.on_screen)
      continue;
    if (!pending.empty() && r.left == pending.left && r.right == pending.right && r.top == pending.bottom) {
      pending.bottom = r.bottom;
      continue;
    }
    if (!pending.empty())
      report_screen_written(pending);
    pending = r;
  }
  if (!pending.empty())
    report_screen_written(pending);
}

// Target pixel (x, y) of `area` takes source pixel (x + dx, y + dy); pixels
// whose source lies outside the source surface are not written.
void copy_pixels(const DrawTarget& target, const Rect64& area, const Surface& source, int64_t dx, int64_t dy);

// One axis of a stretch: target coordinate c (dest_origin <= c <
// dest_origin + dest_size) takes the source pixel whose centre is nearest the
// target pixel's centre mapped back:
//   source_origin + floor(((2 (c - dest_origin) + 1) * source_size) / (2 * dest_size)).
// For dest_size = z * source_size that is source_origin + floor((c - dest_origin) / z):
// each source pixel becomes a run of exactly z target pixels.
struct StretchAxis {
  int64_t dest_origin;
  int64_t dest_size;   // > 0
  int64_t source_origin;
  int64_t source_size; // > 0
};

void stretch_pixels(const DrawTarget& target, const StretchAxis& x, const StretchAxis& y, const Surface& source);

// A source that shares memory with the target has the part of it that will
// be read (`needed`) copied aside first (into the target's scratch), so that
// a copy never reads what it has already written.
const Surface& detach_from(const Surface& source, const DrawTarget& target, const IntRect& needed);

}
