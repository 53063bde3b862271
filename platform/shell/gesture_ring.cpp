/*
 * Draws a ring of dots straight onto the screen, one dot after another as a hold goes on, and
 * takes it away again. Two functions convert between elapsed time and number of dots. GestureRing
 * keeps three pictures of the same box: what lies under the ring, the screen as the ring last left
 * it, and the screen now. Comparing the last two shows what other windows painted meanwhile, so
 * the destructor does not put back stale pixels.
 */
#include "platform/shell/gesture_ring.h"

#include "platform/shell/painter.h"

#include <algorithm>

namespace shell {
namespace {

// Where each dot lies from the centre, clockwise from the top, on a circle
// of 15 pixels.
constexpr POINT DOT_PLACES[RING_DOTS] = {
  { 0, -15 }, { 11, -11 }, { 15, 0 }, { 11, 11 }, { 0, 15 }, { -11, 11 }, { -15, 0 }, { -11, -11 },
};
constexpr int DOT_REACH = 3; // a dot covers 7 x 7 pixels around its place
constexpr int RING_REACH = 15 + DOT_REACH;
constexpr int BOX_SIZE = 2 * RING_REACH + 1;
constexpr uint32_t DOT_COLOR = 0xD00000;
constexpr uint32_t RIM_COLOR = 0xFFFFFF;

// A round dot: a white rim around a red middle, corners left out.
void draw_dot(Painter& painter, POINT at)
{
  painter.fill_rect(at.x - 2, at.y - 3, 5, 7, RIM_COLOR);
  painter.fill_rect(at.x - 3, at.y - 2, 7, 5, RIM_COLOR);
  painter.fill_rect(at.x - 1, at.y - 2, 3, 5, DOT_COLOR);
  painter.fill_rect(at.x - 2, at.y - 1, 5, 3, DOT_COLOR);
}

}

// Rounds up, so the first dot shows as soon as time has passed. With a hold of 1000, 1 to 125 ms
// give one dot, 126 gives two, and 1000 or more give all eight.
int ring_dots_after(uint32_t elapsed, uint32_t hold)
{
  if (hold == 0)
    return RING_DOTS;
  uint64_t scaled = uint64_t(elapsed) * RING_DOTS;
  return int(std::min<uint64_t>(RING_DOTS, (scaled + hold - 1) / hold));
}

// The earliest elapsed time at which ring_dots_after exceeds shown: with one dot and a hold of
// 1000 it is 126.
uint32_t ring_dot_time(int shown, uint32_t hold)
{
  return uint32_t((uint64_t(shown) * hold) / RING_DOTS + 1);
}

bool BoxPixels::make(int width, int height)
{
  BITMAPINFO format {};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = width;
  // A negative height makes the rows run top to bottom.
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_dc.reset(CreateCompatibleDC(nullptr));
  m_bitmap.reset(CreateDIBSection(m_dc.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  // The size and pixel pointer are set only on success; the pixels belong to the bitmap and live
  // as long as it does.
  if (!m_dc || !m_bitmap || !bits)
    return false;
  SelectObject(m_dc.get(), m_bitmap.get());
  m_width = width;
  m_height = height;
  m_bits = static_cast<uint32_t*>(bits);
  return true;
}

void BoxPixels::read_screen(POINT at)
{
  HDC screen = GetDC(nullptr);
  BitBlt(m_dc.get(), 0, 0, m_width, m_height, screen, at.x, at.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
}

void BoxPixels::write_screen(POINT at) const
{
  HDC screen = GetDC(nullptr);
  BitBlt(screen, at.x, at.y, m_width, m_height, m_dc.get(), 0, 0, SRCCOPY);
  ReleaseDC(nullptr, screen);
}

GestureRing::GestureRing(POINT centre)
    : m_centre(centre)
    , m_corner { centre.x - RING_REACH, centre.y - RING_REACH }
{
}

// A pixel that differs from what the ring left was painted by someone else, so it becomes part of
// what lies underneath.
void GestureRing::take_others_painting()
{
  m_now.read_screen(m_corner);
  for (size_t i = 0; i < m_now.count(); ++i)
    if (m_now.bits()[i] != m_drawn.bits()[i])
      m_under.bits()[i] = m_now.bits()[i];
}

void GestureRing::show(int dots)
{
  // Dots are only added; a smaller or equal count changes nothing. If the pictures cannot be made
  // m_shown stays 0, so a later call tries again.
  dots = std::min(dots, RING_DOTS);
  if (dots <= m_shown)
    return;
  if (m_shown == 0) {
    // Nothing is drawn unless it can be taken away again.
    if (!m_under.make(BOX_SIZE, BOX_SIZE) || !m_drawn.make(BOX_SIZE, BOX_SIZE) || !m_now.make(BOX_SIZE, BOX_SIZE))
      return;
    m_under.read_screen(m_corner);
  } else {
    take_others_painting();
  }
  HDC screen = GetDC(nullptr);
  {
    // The inner scope ends the Painter before its DC is released.
    Painter painter(screen);
    for (; m_shown < dots; ++m_shown)
      draw_dot(painter, { m_centre.x + DOT_PLACES[m_shown].x, m_centre.y + DOT_PLACES[m_shown].y });
  }
  ReleaseDC(nullptr, screen);
  // Read back from the screen, so any colour rounding by the display is in both pictures compared
  // later.
  m_drawn.read_screen(m_corner);
}

GestureRing::~GestureRing()
{
  if (m_shown == 0)
    return;
  // Must come before the write, or whatever was painted since the last dot would be overwritten.
  take_others_painting();
  m_under.write_screen(m_corner);
}

}
