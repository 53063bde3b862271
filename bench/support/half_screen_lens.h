// The lens the display benchmarks draw, as the program draws it: half the
// screen each way at zoom 2, through the graphics calls. What the old lens
// uncovers goes back to the snapshot, then the new lens shows the snapshot
// around the point.
#pragma once

#include "platform/device/display.h"
#include "platform/win32/gdi.h"

#include <algorithm>

namespace bench_support {

inline device::ScreenRect draw_half_screen_lens(HDC screen, HDC snapshot, int width, int height, device::ScreenRect previous, int x, int y)
{
  int w = width / 2, h = height / 2;
  device::ScreenRect next { std::clamp(x - w / 2, 0, width - w), std::clamp(y - h / 2, 0, height - h), 0, 0 };
  next.right = next.left + w;
  next.bottom = next.top + h;
  if (!previous.empty()) {
    const device::ScreenRect& old = previous;
    device::ScreenRect strips[] = { { old.left, old.top, old.right, std::min(old.bottom, next.top) },
      { old.left, std::max(old.top, next.bottom), old.right, old.bottom },
      { old.left, std::max(old.top, next.top), std::min(old.right, next.left), std::min(old.bottom, next.bottom) },
      { std::max(old.left, next.right), std::max(old.top, next.top), old.right, std::min(old.bottom, next.bottom) } };
    for (device::ScreenRect strip : strips)
      if (!strip.empty())
        BitBlt(screen, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, snapshot, strip.left, strip.top, SRCCOPY);
  }
  int from_x = std::clamp(x - w / 4, 0, width - w / 2), from_y = std::clamp(y - h / 4, 0, height - h / 2);
  StretchBlt(screen, next.left, next.top, w, h, snapshot, from_x, from_y, w / 2, h / 2, SRCCOPY);
  return next;
}

}
