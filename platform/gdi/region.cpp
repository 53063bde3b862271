// Region algebra on y-x-banded rectangle lists. Every operation sweeps the
// bands of its inputs from top to bottom, combines the x-spans of each band
// and appends the result through a BandWriter, which merges a band into the
// one above it when they touch and hold the same spans.
#include "platform/gdi/region.h"

#include <algorithm>
#include <limits>

namespace gdi {
namespace {

using Rects = std::vector<IntRect>;

// Call begin, then add for each span from left to right, then end. A new band is compared with the
// last kept one alone, so bands must arrive from top to bottom.
class BandWriter {
public:
  explicit BandWriter(Rects& out)
      : m_out(out)
  {
    // Clearing here means the output must not be a list that is still being read.
    m_out.clear();
  }

  void begin(int32_t top, int32_t bottom)
  {
    m_top = top;
    m_bottom = bottom;
    m_current = m_out.size();
  }

  void add(int32_t left, int32_t right) { m_out.push_back({ left, m_top, right, m_bottom }); }

  void end()
  {
    // A band without spans leaves m_previous alone; the gap shows later, when the kept band's
    // bottom differs from the next top.
    if (m_current == m_out.size())
      return;
    // Bands 0..10 and 10..20 that both hold [0, 5) become one band 0..20: the upper rectangles are
    // stretched and the new ones dropped. m_previous stays put, so a third like band can extend it
    // again.
    if (continues_previous()) {
      for (size_t i = m_previous; i < m_current; ++i)
        m_out[i].bottom = m_bottom;
      m_out.resize(m_current);
      return;
    }
    m_previous = m_current;
  }

private:
  bool continues_previous() const
  {
    if (m_previous == npos || m_out[m_previous].bottom != m_top)
      return false;
    size_t count = m_out.size() - m_current;
    if (m_current - m_previous != count)
      return false;
    for (size_t i = 0; i < count; ++i) {
      const IntRect& above = m_out[m_previous + i];
      const IntRect& here = m_out[m_current + i];
      if (above.left != here.left || above.right != here.right)
        return false;
    }
    return true;
  }

  static constexpr size_t npos = std::numeric_limits<size_t>::max();
  Rects& m_out;
  size_t m_previous { npos };
  size_t m_current { 0 };
  int32_t m_top { 0 };
  int32_t m_bottom { 0 };
};

size_t band_end(const Rects& rects, size_t begin)
{
  size_t end = begin + 1;
  while (end < rects.size() && rects[end].top == rects[begin].top)
    ++end;
  return end;
}

bool keeps(RegionOp op, bool in_a, bool in_b)
{
  switch (op) {
  case RegionOp::And: return in_a && in_b;
  case RegionOp::Or: return in_a || in_b;
  case RegionOp::Xor: return in_a != in_b;
  case RegionOp::Diff: return in_a && !in_b;
  case RegionOp::Copy: return in_a;
  }
  return false;
}

// A band's x-spans seen as a sorted list of edges: edge 2k is the left of
// span k, edge 2k + 1 its right.
struct Edges {
  const IntRect* spans;
  size_t count; // edges
  int32_t at(size_t i) const { return i & 1 ? spans[i / 2].right : spans[i / 2].left; }
};

// Sweeps both edge lists by x, flipping in_a or in_b at each edge, and emits a span when the
// operation's answer turns from true to false. With Xor, [0, 10) and [5, 15) have edges 0, 5, 10,
// 15 and give [0, 5) and [10, 15).
void merge_spans(Edges a, Edges b, RegionOp op, BandWriter& out)
{
  size_t ia = 0, ib = 0;
  bool in_a = false, in_b = false, inside = false;
  int32_t start = 0;
  while (ia < a.count || ib < b.count) {
    bool take_a = ib >= b.count || (ia < a.count && a.at(ia) <= b.at(ib));
    int32_t x = take_a ? a.at(ia) : b.at(ib);
    // Edges at x are consumed from both inputs before the answer is tested. Or of [0, 5) and [5,
    // 9) therefore sees no gap at 5 and gives the single span [0, 9), not two touching ones.
    for (; ia < a.count && a.at(ia) == x; ++ia)
      in_a = !in_a;
    for (; ib < b.count && b.at(ib) == x; ++ib)
      in_b = !in_b;
    bool now = keeps(op, in_a, in_b);
    if (now && !inside)
      start = x;
    else if (!now && inside)
      out.add(start, x);
    inside = now;
  }
}

// Walks the bands of one input: [begin, end) is the band at or below the
// sweep position.
struct BandCursor {
  const Rects& rects;
  size_t begin { 0 };
  size_t end { 0 };

  explicit BandCursor(const Rects& list)
      : rects(list)
      , end(list.empty() ? 0 : band_end(list, 0))
  {
  }
  bool done() const { return begin >= rects.size(); }
  bool covers(int32_t y) const { return !done() && rects[begin].top <= y; }
  // The next y where this input's coverage changes, seen from y.
  int32_t next_edge(int32_t y) const { return covers(y) ? rects[begin].bottom : rects[begin].top; }
  // A band still below y yields no edges, so merge_spans treats that input as absent.
  Edges edges(int32_t y) const { return { rects.data() + begin, covers(y) ? 2 * (end - begin) : 0 }; }
  void advance_past(int32_t y)
  {
    if (covers(y) && rects[begin].bottom <= y) {
      begin = end;
      end = done() ? end : band_end(rects, begin);
    }
  }
};

// Whether a band where only the inputs marked can hold pixels may give any.
bool may_keep(RegionOp op, bool in_a, bool in_b)
{
  return keeps(op, in_a, false) || keeps(op, false, in_b) || keeps(op, in_a, in_b);
}

// Cuts the sweep into strips at the tops and bottoms of both inputs, so neither changes within a
// strip. Bands 0..10 and 5..15 give strips 0..5, 5..10 and 10..15; the writer rejoins strips with
// equal results.
void combine_rects(const Rects& a, const Rects& b, RegionOp op, Rects& out)
{
  BandWriter writer(out);
  BandCursor ca(a), cb(b);
  int32_t y = 0;
  if (!ca.done() || !cb.done())
    y = ca.done() ? b.front().top : cb.done() ? a.front().top : std::min(a.front().top, b.front().top);
  while (!ca.done() || !cb.done()) {
    // next_edge reads the current band, so a finished cursor must not be asked. The result is
    // greater than y because advance_past has dropped bands ending at or above y, so the loop
    // always progresses.
    int32_t next = ca.done() ? cb.next_edge(y) : cb.done() ? ca.next_edge(y) : std::min(ca.next_edge(y), cb.next_edge(y));
    bool in_a = ca.covers(y), in_b = cb.covers(y);
    if ((in_a || in_b) && may_keep(op, in_a, in_b)) {
      writer.begin(y, next);
      merge_spans(ca.edges(y), cb.edges(y), op, writer);
      writer.end();
    }
    y = next;
    ca.advance_past(y);
    cb.advance_past(y);
  }
}

}

void Region::set_rect(const IntRect& rect)
{
  m_rects.clear();
  if (!rect.empty())
    m_rects.push_back(rect);
}

void Region::assign(const Region& other)
{
  if (&other != this)
    m_rects.assign(other.m_rects.begin(), other.m_rects.end());
}

void Region::combine(const Region& a, const Region& b, RegionOp op)
{
  if (op == RegionOp::Copy) {
    assign(a);
    return;
  }
  // The inputs stay untouched until the swap, which is what lets `this` be a or b; swapping also
  // keeps both buffers' capacity for later calls.
  combine_rects(a.m_rects, b.m_rects, op, m_scratch);
  m_rects.swap(m_scratch);
}

// Clipping can make differing bands alike, so the result goes through BandWriter: 0..10 with [0,
// 20) and 10..20 with [0, 30), cut at x = 15, become one band 0..20.
void Region::intersect_rect(const IntRect& rect)
{
  BandWriter writer(m_scratch);
  for (size_t begin = 0; begin < m_rects.size();) {
    size_t end = band_end(m_rects, begin);
    int32_t top = std::max(m_rects[begin].top, rect.top);
    int32_t bottom = std::min(m_rects[begin].bottom, rect.bottom);
    if (top < bottom) {
      writer.begin(top, bottom);
      for (size_t i = begin; i < end; ++i) {
        int32_t left = std::max(m_rects[i].left, rect.left);
        int32_t right = std::min(m_rects[i].right, rect.right);
        if (left < right)
          writer.add(left, right);
      }
      writer.end();
    }
    begin = end;
  }
  m_rects.swap(m_scratch);
}

void Region::offset(int32_t dx, int32_t dy)
{
  bool saturated = false;
  auto move = [&](int32_t value, int32_t by) {
    int64_t moved = int64_t(value) + by;
    saturated = saturated || moved != saturate(moved);
    return saturate(moved);
  };
  for (IntRect& r : m_rects)
    r = { move(r.left, dx), move(r.top, dy), move(r.right, dx), move(r.bottom, dy) };
  // Saturation may flatten rectangles against the limits, or make bands alike;
  // drop the flat ones first (a flattened band would share its top with the
  // band below), then merge the bands that now hold the same spans.
  if (saturated) {
    std::erase_if(m_rects, [](const IntRect& r) { return r.empty(); });
    // This rectangle cuts nothing off; the call is made for the merging its BandWriter does.
    intersect_rect({ std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() });
  }
}

// Three binary searches find the last band starting at or above y, that band's first rectangle,
// and its last span starting at or left of x. They rely on the banded order; a point on a right or
// bottom edge is outside.
bool Region::contains(int32_t x, int32_t y) const
{
  auto after = std::upper_bound(m_rects.begin(), m_rects.end(), y, [](int32_t value, const IntRect& r) { return value < r.top; });
  if (after == m_rects.begin())
    return false;
  int32_t band_top = (after - 1)->top;
  if ((after - 1)->bottom <= y)
    return false;
  auto first = std::lower_bound(m_rects.begin(), after, band_top, [](const IntRect& r, int32_t value) { return r.top < value; });
  auto span = std::upper_bound(first, after, x, [](int32_t value, const IntRect& r) { return value < r.left; });
  return span != first && x < (span - 1)->right;
}

IntRect Region::bounds() const
{
  if (m_rects.empty())
    return {};
  // Band order puts the smallest top first and the largest bottom last, but any band may reach
  // furthest left or right, so those need the scan.
  IntRect box { m_rects.front().left, m_rects.front().top, m_rects.front().right, m_rects.back().bottom };
  for (const IntRect& r : m_rects) {
    box.left = std::min(box.left, r.left);
    box.right = std::max(box.right, r.right);
  }
  return box;
}

bool Region::is_banded() const
{
  size_t previous = 0, begin = 0;
  bool has_previous = false;
  while (begin < m_rects.size()) {
    size_t end = band_end(m_rects, begin);
    for (size_t i = begin; i < end; ++i) {
      const IntRect& r = m_rects[i];
      if (r.empty() || r.bottom != m_rects[begin].bottom)
        return false;
      // Using >= rejects touching spans as well as overlapping ones: [0, 5) and [5, 9) must be one
      // span.
      if (i > begin && m_rects[i - 1].right >= r.left)
        return false;
    }
    if (has_previous) {
      const IntRect& above = m_rects[previous];
      if (above.bottom > m_rects[begin].top)
        return false;
      bool same = above.bottom == m_rects[begin].top && begin - previous == end - begin;
      for (size_t i = 0; same && i < end - begin; ++i)
        same = m_rects[previous + i].left == m_rects[begin + i].left && m_rects[previous + i].right == m_rects[begin + i].right;
      if (same)
        return false;
    }
    previous = begin;
    has_previous = true;
    begin = end;
  }
  return true;
}

}
