/*
 * Turns an anchor point and a docking mode into the lens rectangle, with the right and bottom
 * edges included. The mode picks a helper, which computes in 64 bits, and MakeRect narrows the
 * edges last. An unknown mode hands back the current rectangle.
 */
#include "lens/geometry.h"

#include <algorithm>
#include <cstdint>

namespace {

// The arithmetic runs in 64 bits and the edges saturate at the 32-bit range,
// so hand-edited sizes far outside any screen cannot overflow.
int32_t Saturate(int64_t value)
{
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

RECT MakeRect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
  return RECT { Saturate(left), Saturate(top), Saturate(right), Saturate(bottom) };
}

RECT FloatingLens(int64_t x, int64_t y, int64_t width, int64_t height)
{
  // For x = 100 and width = 41 the half is 20, so the lens covers columns 80 to 120.
  int64_t left = x - width / 2;
  int64_t top = y - height / 2;
  return MakeRect(left, top, left + width - 1, top + height - 1);
}

RECT TopBottomBand(int64_t y, int64_t height, int64_t screenWidth, int64_t screenHeight)
{
  // The band lies at the top only while the anchor is below it: with height 80, y = 81 gives rows
  // 1 to 80, and y = 80 the bottom band.
  if (y > height)
    return MakeRect(1, 1, screenWidth - 1, height);
  return MakeRect(1, screenHeight - height - 1, screenWidth - 1, screenHeight - 1);
}

RECT LeftRightBand(int64_t x, int64_t width, int64_t screenWidth, int64_t screenHeight)
{
  if (x > width)
    return MakeRect(1, 1, width, screenHeight - 1);
  return MakeRect(screenWidth - width - 2, 1, screenWidth - 1, screenHeight - 1);
}

}

RECT ComputeLensRect(int32_t x, int32_t y, int32_t docking, int32_t lensWidth, int32_t lensHeight,
    int32_t screenWidth, int32_t screenHeight, const RECT& current)
{
  switch (docking) {
  case DockFloating:
    return FloatingLens(x, y, lensWidth, lensHeight);
  case DockTopBottom:
    return TopBottomBand(y, lensHeight, screenWidth, screenHeight);
  case DockLeftRight:
    return LeftRightBand(x, lensWidth, screenWidth, screenHeight);
  default:
    return current;
  }
}
