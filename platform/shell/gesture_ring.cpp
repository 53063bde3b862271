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

int ring_dots_after(uint32_t elapsed, uint32_t hold)
{
  if (hold == 0)
    return RING_DOTS;
  uint64_t scaled = uint64_t(elapsed) * RING_DOTS;
  return int(std::min<uint64_t>(RING_DOTS, (scaled + hold - 1) / hold));
}

uint32_t ring_dot_time(int shown, uint32_t hold)
{
  return uint32_t((uint64_t(shown) * hold) / RING_DOTS + 1);
}

GestureRing::GestureRing(POINT centre)
    : m_centre(centre)
    , m_box { centre.x - RING_REACH, centre.y - RING_REACH, centre.x + RING_REACH + 1, centre.y + RING_REACH + 1 }
{
}

void GestureRing::keep_what_is_under()
{
  HDC screen = GetDC(nullptr);
  int width = m_box.right - m_box.left, height = m_box.bottom - m_box.top;
  m_kept_dc.reset(CreateCompatibleDC(screen));
  m_kept.reset(CreateCompatibleBitmap(screen, width, height));
  if (m_kept_dc && m_kept) {
    m_displaced = SelectObject(m_kept_dc.get(), m_kept.get());
    BitBlt(m_kept_dc.get(), 0, 0, width, height, screen, m_box.left, m_box.top, SRCCOPY);
  }
  ReleaseDC(nullptr, screen);
}

void GestureRing::show(int dots)
{
  dots = std::min(dots, RING_DOTS);
  if (dots <= m_shown)
    return;
  if (m_shown == 0)
    keep_what_is_under();
  if (!m_kept_dc || !m_kept)
    return; // what it would cover could not be put back
  HDC screen = GetDC(nullptr);
  {
    Painter painter(screen);
    for (; m_shown < dots; ++m_shown)
      draw_dot(painter, { m_centre.x + DOT_PLACES[m_shown].x, m_centre.y + DOT_PLACES[m_shown].y });
  }
  ReleaseDC(nullptr, screen);
}

GestureRing::~GestureRing()
{
  if (m_shown == 0 || !m_kept_dc || !m_kept)
    return;
  HDC screen = GetDC(nullptr);
  BitBlt(screen, m_box.left, m_box.top, m_box.right - m_box.left, m_box.bottom - m_box.top, m_kept_dc.get(), 0, 0,
      SRCCOPY);
  ReleaseDC(nullptr, screen);
  SelectObject(m_kept_dc.get(), m_displaced);
}

}
