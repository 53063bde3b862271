// Counters of the graphics engine's work, for tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdi {

// Pixels written by BitBlt, StretchBlt, FillRect, SetPixel and the outline
// primitives since the last reset. A clipped blit adds exactly the clip's
// pixels.
uint64_t pixels_written();
void reset_pixels_written();

// Called by the primitives.
void count_pixels_written(uint64_t pixels);

// Calls of the API functions a lens update makes, counted since the last
// reset, so tests can show what one update costs.
enum class ApiCall {
  GetDC,
  ReleaseDC,
  CreateRectRgn,
  CombineRgn,
  SelectClipRgn,
  BitBlt,
  StretchBlt,
  GetStockObject,
  CreatePen,
  SelectObject,
  Rectangle,
  DeleteObject,
  Count
};

uint64_t api_calls(ApiCall call);
void reset_api_calls();
void count_api_call(ApiCall call);

}
