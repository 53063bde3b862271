// The feedback of tap and hold: a ring of dots around the touch point that
// fills in, one dot after another, as the hold time passes. What lay under
// the ring is kept when its first dot is drawn and put back when it goes.
#pragma once

#include "platform/shell/screen_picture.h"

#include <cstdint>

namespace shell {

constexpr int RING_DOTS = 8;

// How many dots show after `elapsed` of `hold` milliseconds: none at the
// touch, all of them a little before the hold time is over.
int ring_dots_after(uint32_t elapsed, uint32_t hold);
// How long after the touch the dot after the first `shown` ones appears.
uint32_t ring_dot_time(int shown, uint32_t hold);

class GestureRing {
public:
  // Around this point of the screen.
  explicit GestureRing(POINT centre);
  ~GestureRing();
  GestureRing(const GestureRing&) = delete;
  GestureRing& operator=(const GestureRing&) = delete;

  // Draws the dots up to `dots` that are not shown yet.
  void show(int dots);

private:
  void keep_what_is_under();

  POINT m_centre;
  RECT m_box;
  int m_shown { 0 };
  UniqueMemoryDC m_kept_dc;
  UniqueBitmap m_kept;
  HGDIOBJ m_displaced { nullptr };
};

}
