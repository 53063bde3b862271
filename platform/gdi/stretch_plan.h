// The plan of a stretch: which source column and which source row each
// target pixel of one clip rectangle takes. Columns are a whole factor with
// a phase, or a table; rows come in runs of target rows that take the same
// source row.
#pragma once

#include "platform/gdi/scratch.h"
#include "platform/gdi/stretch_axis.h"

namespace gdi {

// Which source columns feed target columns [left, right) of one rectangle.
struct ColumnPlan {
  int32_t first_source { 0 };
  int32_t source_count { 0 };
  int64_t factor { 0 };               // whole factor, or 0: use `columns`
  int64_t phase { 0 };                // target pixels of the first source column left of `left`
  const int32_t* columns { nullptr }; // relative to first_source
};

// The table of a plan without a whole factor lives in `scratch`.
ColumnPlan plan_columns(const StretchAxis& axis, int32_t left, int32_t right, Scratch& scratch);

// Target rows [top, bottom) as runs that take one source row each.
class RowRuns {
public:
  RowRuns(const StretchAxis& axis, int32_t top, int32_t bottom)
      : m_rows(axis, top)
      , m_y(top)
      , m_bottom(bottom)
  {
  }
  struct Run {
    int32_t target_row;
    int32_t source_row;
    int32_t rows;
  };
  // The next run; false after the last.
  bool next(Run* run)
  {
    if (m_y >= m_bottom)
      return false;
    run->target_row = m_y;
    run->source_row = m_rows.source();
    run->rows = 0;
    do {
      ++run->rows;
      m_rows.next();
    } while (m_y + run->rows < m_bottom && m_rows.source() == run->source_row);
    m_y += run->rows;
    return true;
  }

private:
  AxisWalker m_rows;
  int32_t m_y;
  int32_t m_bottom;
};

}
