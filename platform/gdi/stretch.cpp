// StretchBlt's work, one clip rectangle at a time. For each rectangle the
// source columns it needs are worked out once (a whole factor with a phase,
// or a table); each target row is then made from its source row, or, when
// it takes the same source row as the row above, copied from that row. So a
// whole factor z widens one row and copies it z - 1 times.
#include "platform/gdi/blit.h"

#include "platform/gdi/row_copy.h"
#include "platform/gdi/stretch_axis.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gdi {
namespace {

struct Pixel24 {
  uint8_t bytes[3];
};

struct Scratch {
  std::vector<int32_t> columns;
  std::vector<uint8_t> converted;
  std::vector<uint32_t> colours_in;
  std::vector<uint32_t> colours_out;
};

Scratch& scratch()
{
  static Scratch instance;
  return instance;
}

template <typename T>
T* room(std::vector<T>& buffer, size_t count)
{
  if (buffer.size() < count)
    buffer.resize(count);
  return buffer.data();
}

// Which source columns feed target columns [left, right) of one rectangle.
struct ColumnPlan {
  int32_t first_source { 0 };
  int32_t source_count { 0 };
  int64_t factor { 0 }; // whole factor, or 0: use `columns`
  int64_t phase { 0 };  // target pixels of the first source column left of `left`
  const int32_t* columns { nullptr }; // relative to first_source
};

ColumnPlan plan_columns(const StretchAxis& axis, int32_t left, int32_t right)
{
  ColumnPlan plan;
  AxisWalker walker(axis, left);
  plan.first_source = walker.source();
  plan.factor = whole_factor(axis);
  if (plan.factor) {
    plan.phase = (left - axis.dest_origin) % plan.factor;
    int64_t last = axis.source_origin + (right - 1 - axis.dest_origin) / plan.factor;
    plan.source_count = int32_t(last - plan.first_source + 1);
    return plan;
  }
  int32_t* columns = room(scratch().columns, size_t(right - left));
  for (int32_t i = 0; i < right - left; ++i, walker.next())
    columns[i] = walker.source() - plan.first_source;
  plan.columns = columns;
  plan.source_count = columns[right - left - 1] + 1;
  return plan;
}

template <typename P, int Z>
void widen_fixed(P* out, const P* in, int32_t count, int32_t phase)
{
  int32_t head = std::min(Z - phase, count);
  for (int32_t k = 0; k < head; ++k)
    out[k] = in[0];
  out += head;
  count -= head;
  ++in;
  int32_t blocks = count / Z;
  for (int32_t b = 0; b < blocks; ++b) {
    P pixel = in[b];
    for (int j = 0; j < Z; ++j)
      out[b * Z + j] = pixel;
  }
  for (int32_t k = 0; k < count - blocks * Z; ++k)
    out[blocks * Z + k] = in[blocks];
}

template <typename P>
void widen(P* out, const P* in, int32_t count, int64_t factor, int64_t phase)
{
  switch (factor) {
  case 1: std::memcpy(out, in, sizeof(P) * size_t(count)); return;
  case 2: widen_fixed<P, 2>(out, in, count, int32_t(phase)); return;
  case 3: widen_fixed<P, 3>(out, in, count, int32_t(phase)); return;
  case 4: widen_fixed<P, 4>(out, in, count, int32_t(phase)); return;
  case 5: widen_fixed<P, 5>(out, in, count, int32_t(phase)); return;
  }
  for (int32_t k = 0; k < count; ++in) {
    int64_t run = std::min<int64_t>(factor - phase, count - k);
    std::fill_n(out + k, run, *in);
    k += int32_t(run);
    phase = 0;
  }
}

template <typename P>
void stretch_row(P* out, const P* in, const ColumnPlan& plan, int32_t count)
{
  if (plan.factor) {
    widen(out, in, count, plan.factor, plan.phase);
    return;
  }
  for (int32_t k = 0; k < count; ++k)
    out[k] = in[plan.columns[k]];
}

// The source columns of the plan in the target's format.
const uint8_t* converted_row(const Surface& source, const Surface& target, int32_t row, const ColumnPlan& plan)
{
  size_t bytes = size_t(plan.source_count) * bytes_per_pixel(target.format);
  Surface line = target;
  line.top_row = room(scratch().converted, bytes);
  line.height = 1;
  line.width = plan.source_count;
  RowCopier(source, line).copy(plan.first_source, row, 0, 0, plan.source_count);
  return line.top_row;
}

// Targets with whole bytes per pixel: rows are made in place and repeated
// with memcpy.
template <typename P>
void stretch_rect(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source)
{
  bool raw = same_pixels(source, target);
  size_t bytes = sizeof(P) * size_t(r.right - r.left);
  AxisWalker rows(y_axis, r.top);
  int32_t previous = -1;
  for (int32_t y = r.top; y < r.bottom; ++y, rows.next()) {
    uint8_t* out = target.row(y) + sizeof(P) * size_t(r.left);
    int32_t row = rows.source();
    if (row == previous) {
      std::memcpy(out, target.row(y - 1) + sizeof(P) * size_t(r.left), bytes);
      continue;
    }
    previous = row;
    const uint8_t* in = raw ? source.row(row) + sizeof(P) * size_t(plan.first_source) : converted_row(source, target, row, plan);
    stretch_row(reinterpret_cast<P*>(out), reinterpret_cast<const P*>(in), plan, r.right - r.left);
  }
}

// Palette targets: rows are made as colours and written through the format.
void stretch_rect_colours(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source)
{
  int32_t width = r.right - r.left;
  uint32_t* in = room(scratch().colours_in, size_t(plan.source_count));
  uint32_t* out = room(scratch().colours_out, size_t(width));
  AxisWalker rows(y_axis, r.top);
  int32_t previous = -1;
  for (int32_t y = r.top; y < r.bottom; ++y, rows.next()) {
    int32_t row = rows.source();
    if (row != previous) {
      format_ops(source).read_row(source, plan.first_source, row, plan.source_count, in);
      stretch_row(out, in, plan, width);
      previous = row;
    }
    format_ops(target).write_row(target, r.left, y, width, out);
  }
}

void stretch_one(const Surface& target, const IntRect& r, const ColumnPlan& plan, const StretchAxis& y_axis,
    const Surface& source)
{
  switch (bytes_per_pixel(target.format)) {
  case 2: stretch_rect<uint16_t>(target, r, plan, y_axis, source); return;
  case 3: stretch_rect<Pixel24>(target, r, plan, y_axis, source); return;
  case 4: stretch_rect<uint32_t>(target, r, plan, y_axis, source); return;
  default: stretch_rect_colours(target, r, plan, y_axis, source); return;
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
  const Surface& from = detach_from(source, target.surface, read);
  for_each_clipped(*target.clip, limit,
      [&](const IntRect& r) { stretch_one(target.surface, r, plan_columns(x, r.left, r.right), y, from); });
}

}
