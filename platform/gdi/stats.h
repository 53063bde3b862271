// The graphics engine's count of its work, for tests and benchmarks (its
// calls are counted at the API, core/api_calls.h).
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

// UTF-16 units of text measured (for a width, a caret position) since the
// last reset: what typing costs in measuring.
uint64_t text_units_measured();
void reset_text_units_measured();
void count_text_measured(uint64_t units);

}
