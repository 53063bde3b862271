// StretchBlt's dispatch, one clip rectangle at a time: the plan says which
// source column and row each target pixel takes (stretch_plan.h); each run
// of target rows that take one source row is then made by a row kernel. A
// 32-bit target at a factor of 2 to 5 uses the vector kernels of the
// processor's width (stretch_kernels.h), which store the widened row to
// every row of the run (or, on a screen another process reads, widen it
// into a buffer that is then copied to them); other targets make the run's
// first row with the portable kernels (stretch_rows.h) and copy it to the
// rest. A large rectangle read straight from its source is made in bands
// of rows on several threads (row_bands.h).
#include "platform/gdi/blit.h"

#include "platform/gdi/row_bands.h"
#include "platform/gdi/row_copy.h"
#include "platform/gdi/stretch_kernels.h"
#include "platform/gdi/stretch_plan.h"
#include "platform/gdi/stretch_rows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace gdi {
namespace {

// The source columns of the plan in the target's format.
const uint8_t* converted_row(const Surface& source, const Surface& target, int32_t row, const ColumnPlan& plan,
    Scratch& scratch)
{
  size_t bytes = size_t(plan.source_count) * bytes_per_pixel(target.format);
  Surface line = target;
  line.top_row = room(scratch.converted, bytes);
  line.height = 1;
  line.width = plan.source_count;
  RowCopier(source, line).copy(plan.first_source, row, 0, 0, plan.source_count);
  return line.top_row;
}

// Target pixels widened at a time into a buffer that stays in the cache.
constexpr int32_t STAGED_PIXELS = 2048;

// The kernel's rows made once, a piece at a time, in a buffer on the stack,
// then copied to each target row: on memory that another process has just
// read, the copy's wide stores take the lines far faster than the kernel's.
void widen_staged(WidenRows kernel, uint8_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* in,
    const ColumnPlan& plan, int32_t count)
{
  alignas(64) uint32_t staged[STAGED_PIXELS];
  for (int32_t done = 0; done < count; done += STAGED_PIXELS) {
    int32_t pixels = std::min(STAGED_PIXELS, count - done);
    int64_t from = plan.phase + done; // target pixels from the start of in[0]
    kernel(reinterpret_cast<uint8_t*>(staged), 0, 1, in + from / plan.factor, pixels, int32_t(from % plan.factor));
    for (int32_t r = 0; r < rows; ++r)
      std::memcpy(out + r * stride + 4 * size_t(done), staged, 4 * size_t(pixels));
  }
}

// `rows` target rows from one source row.
template <typename P>
void stretch_run(uint8_t* out, ptrdiff_t stride, int32_t rows, const uint8_t* in, const ColumnPlan& plan,
    int32_t count, bool staged)
{
  if constexpr (std::is_same_v<P, uint32_t>) {
    if (WidenRows kernel = stretch_kernels().for_factor(plan.factor)) {
      if (staged)
        widen_staged(kernel, out, stride, rows, reinterpret_cast<const uint32_t*>(in), plan, count);
      else
        kernel(out, stride, rows, reinterpret_cast<const uint32_t*>(in), count, int32_t(plan.phase));
      return;
    }
  }
  stretch_row(reinterpret_cast<P*>(out), reinterpret_cast<const P*>(in), plan, count);
  for (int32_t r = 1; r < rows; ++r)
    std::memcpy(out + r * stride, out, sizeof(P) * size_t(count));
}

// Targets with whole bytes per pixel: rows are made in place.
template <typename P>
void stretch_rect(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source, Scratch& scratch, bool staged)
{
  bool raw = same_pixels(source, target);
  auto rows = [&](int32_t top, int32_t bottom) {
    RowRuns runs(y_axis, top, bottom);
    for (RowRuns::Run run; runs.next(&run);) {
      const uint8_t* in = raw ? source.row(run.source_row) + sizeof(P) * size_t(plan.first_source)
                              : converted_row(source, target, run.source_row, plan, scratch);
      stretch_run<P>(target.row(run.target_row) + sizeof(P) * size_t(r.left), target.stride, run.rows, in, plan,
          r.right - r.left, staged);
    }
  };
  // Rows read straight from the source share nothing but what they read:
  // a large rectangle is made in bands on several threads.
  if (raw)
    for_row_bands(r.top, r.bottom, uint64_t(r.area()), rows);
  else
    rows(r.top, r.bottom);
}

// Palette targets: rows are made as colours and written through the format.
void stretch_rect_colours(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source, Scratch& scratch)
{
  int32_t width = r.right - r.left;
  uint32_t* in = room(scratch.colours_in, size_t(plan.source_count));
  uint32_t* out = room(scratch.colours_out, size_t(width));
  RowRuns runs(y_axis, r.top, r.bottom);
  for (RowRuns::Run run; runs.next(&run);) {
    format_ops(source).read_row(source, plan.first_source, run.source_row, plan.source_count, in);
    stretch_run<uint32_t>(reinterpret_cast<uint8_t*>(out), 0, 1, reinterpret_cast<const uint8_t*>(in), plan, width, false);
    for (int32_t y = run.target_row; y < run.target_row + run.rows; ++y)
      format_ops(target).write_row(target, r.left, y, width, out);
  }
}

void stretch_one(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source, Scratch& scratch, bool staged)
{
  switch (bytes_per_pixel(target.format)) {
  case 2: stretch_rect<uint16_t>(target, r, plan, y_axis, source, scratch, false); return;
  case 3: stretch_rect<Pixel24>(target, r, plan, y_axis, source, scratch, false); return;
  case 4: stretch_rect<uint32_t>(target, r, plan, y_axis, source, scratch, staged); return;
  default: stretch_rect_colours(target, r, plan, y_axis, source, scratch); return;
  }
}

}

void stretch_pixels(const DrawTarget& target, const StretchAxis& x, const StretchAxis& y, const Surface& source)
{
  AxisSpan columns = readable_span(x, source.width);
  AxisSpan rows = readable_span(y, source.height);
  IntRect limit = clamp_to({ columns.first, rows.first, columns.last, rows.last }, target.surface.bounds());
  if (limit.empty())
    return;
  IntRect written = intersect(target.clip->bounds(), limit);
  if (written.empty())
    return;
  IntRect read { AxisWalker(x, written.left).source(), AxisWalker(y, written.top).source(),
    AxisWalker(x, written.right - 1).source() + 1, AxisWalker(y, written.bottom - 1).source() + 1 };
  const Surface& from = detach_from(source, target, read);
  Scratch& scratch = *target.scratch;
  bool staged = target.shared_screen;
  for_each_clipped(target, limit, [&](const IntRect& r) {
    stretch_one(target.surface, r, plan_columns(x, r.left, r.right, scratch), y, from, scratch, staged);
  });
}

}
