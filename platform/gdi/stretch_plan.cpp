/*
 * Turns one clip span of target columns into a plan of source columns: a whole factor and phase,
 * or a table.
 */
#include "platform/gdi/stretch_plan.h"

namespace gdi {

ColumnPlan plan_columns(const StretchAxis& axis, int32_t left, int32_t right, Scratch& scratch)
{
  ColumnPlan plan;
  AxisWalker walker(axis, left);
  plan.first_source = walker.source();
  plan.factor = whole_factor(axis);
  if (plan.factor) {
    // At factor 3, a left 7 pixels past dest_origin gives phase 1: two target pixels remain of
    // that source column.
    plan.phase = (left - axis.dest_origin) % plan.factor;
    int64_t last = axis.source_origin + (right - 1 - axis.dest_origin) / plan.factor;
    plan.source_count = int32_t(last - plan.first_source + 1);
    return plan;
  }
  int32_t* columns = room(scratch.columns, size_t(right - left));
  for (int32_t i = 0; i < right - left; ++i, walker.next())
    columns[i] = walker.source() - plan.first_source;
  plan.columns = columns;
  plan.source_count = columns[right - left - 1] + 1;
  return plan;
}

}
