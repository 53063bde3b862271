// The feedback of tap and hold: a ring of dots around the touch point that
// fills in, one dot after another, as the hold time passes. When it goes,
// what lay under it comes back: the pixels as they were before the ring,
// or as another window has painted them since.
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

// The pixels of a box of the screen, 0x00RRGGBB, rows top-down.
class BoxPixels {
public:
  bool make(int width, int height);
  bool made() const { return m_bits != nullptr; }
  void read_screen(POINT at);
  void write_screen(POINT at) const;
  uint32_t* bits() const { return m_bits; }
  size_t count() const { return size_t(m_width) * size_t(m_height); }

private:
  int m_width { 0 };
  int m_height { 0 };
  UniqueBitmap m_bitmap; // after the context, which goes first and lets it go
  UniqueMemoryDC m_dc;
  uint32_t* m_bits { nullptr };
};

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
  // What changed on the screen since the ring last drew was painted by
  // someone else: that is what lies under the ring now.
  void take_others_painting();

  POINT m_centre;
  POINT m_corner;
  int m_shown { 0 };
  BoxPixels m_under; // the screen without the ring
  BoxPixels m_drawn; // the screen as the ring last left it
  BoxPixels m_now;
};

}
