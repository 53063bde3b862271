/*
 * Breaks each shape into solid runs one pixel tall or wide and hands them to fill one at a time;
 * text_size only measures. The disc and the ring take their edge from the same half_width, so a
 * ring over a disc in the same box follows its outline. Nothing is kept between calls.
 */
#include "platform/controls/shapes.h"

#include "platform/controls/look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace controls {
namespace {

// Half the width of the disc's row `row` (0 at the top) of a disc `size` wide.
int half_width(int size, int row)
{
  double radius = size / 2.0;
  // Measured through the middle of the row, hence the 0.5. For size 4, row 0 gives y = -1.5 and a
  // half width of 1.32, rounded to 1.
  double y = row + 0.5 - radius;
  double half = std::sqrt(std::max(0.0, radius * radius - y * y));
  return int(std::lround(half));
}

// value * numerator / denominator in 64 bits, for boxes as large as a
// window may be; a denominator below 1 counts as 1.
int scaled(int value, int numerator, int denominator)
{
  return int(int64_t(value) * numerator / std::max(1, denominator));
}

}

void fill_disc(HDC dc, const RECT& box, COLORREF color)
{
  int size = std::min(box.right - box.left, box.bottom - box.top);
  int centre = box.left + size / 2;
  for (int row = 0; row < size; ++row) {
    int half = half_width(size, row);
    fill(dc, { centre - half, box.top + row, centre + half + size % 2, box.top + row + 1 }, color);
  }
}

void ring(HDC dc, const RECT& box, COLORREF color)
{
  int size = std::min(box.right - box.left, box.bottom - box.top);
  int centre = box.left + size / 2;
  int previous = 0;
  for (int row = 0; row < size; ++row) {
    int half = half_width(size, row);
    int next = row + 1 < size ? half_width(size, row + 1) : 0;
    // The hole is no wider than the narrower neighbouring row, which keeps the outline joined
    // where it runs flat. For size 16, rows 0 and 1 have halves 3 and 5, so row 1 gets inner 3:
    // two pixels a side.
    int inner = std::min(half - 1, std::min(previous, next));
    int left = centre - half, right = centre + half + size % 2;
    int inner_left = centre - std::max(inner, 0), inner_right = centre + std::max(inner, 0) + size % 2;
    if (inner <= 0 || row == 0 || row == size - 1) {
      fill(dc, { left, box.top + row, right, box.top + row + 1 }, color);
    } else {
      fill(dc, { left, box.top + row, inner_left, box.top + row + 1 }, color);
      fill(dc, { inner_right, box.top + row, right, box.top + row + 1 }, color);
    }
    previous = half;
  }
}

void check_mark(HDC dc, const RECT& box, COLORREF color)
{
  int size = std::min(box.right - box.left, box.bottom - box.top);
  // The short stroke falls to the bottom third, the long one rises from it.
  int low_x = box.left + size / 3;
  int low_y = box.bottom - size / 4;
  for (int x = box.left + 1; x < box.right - 1; ++x) {
    // In a 12 by 12 box at the origin the strokes meet at (4, 9); column 1 gives y = 6 and column
    // 10 gives 9 - 6 * 8 / 6 = 1.
    int y = x <= low_x ? low_y - (low_x - x) : low_y - scaled(x - low_x, low_y - box.top - 1, box.right - 2 - low_x);
    fill(dc, { x, y - 2, x + 1, y + 1 }, color);
  }
}

void fill_triangle(HDC dc, const RECT& box, Pointing pointing, COLORREF color)
{
  int width = box.right - box.left;
  int height = box.bottom - box.top;
  if (pointing == Pointing::Up || pointing == Pointing::Down) {
    for (int row = 0; row < height; ++row) {
      int depth = pointing == Pointing::Down ? height - 1 - row : row; // 0 at the point
      // A box 9 wide and 5 high pointing down gets halves 4, 3, 2, 1, 0, so rows 9, 7, 5, 3 and 1
      // wide.
      int half = std::min(width / 2, scaled(depth, width, 2 * (height - 1)));
      int centre = box.left + width / 2;
      fill(dc, { centre - half, box.top + row, centre + half + width % 2, box.top + row + 1 }, color);
    }
  } else {
    for (int column = 0; column < width; ++column) {
      int depth = pointing == Pointing::Right ? width - 1 - column : column;
      int half = std::min(height / 2, scaled(depth, height, 2 * (width - 1)));
      int centre = box.top + height / 2;
      fill(dc, { box.left + column, centre - half, box.left + column + 1, centre + half + height % 2 }, color);
    }
  }
}

SIZE text_size(HDC dc, LPCWSTR text)
{
  SIZE size {};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  return size;
}

}
