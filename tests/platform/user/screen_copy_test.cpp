// Moving pixels on the screen in place: whatever the direction, every target
// pixel gets the pixel that lay `shift` before it, as if all were read first,
// also where the region's rectangles and their sources overlap.
#include "platform/user/screen_copy.h"

#include "user_fixture.h"

#include <cstring>
#include <vector>

namespace usertest {
namespace {

uint16_t pattern(int x, int y) { return uint16_t(x * 131 + y * 7); }

class ScreenCopy : public UserTest, public ::testing::WithParamInterface<user::ScreenPoint> {};

TEST_P(ScreenCopy, MovesEveryPixelAsIfAllWereReadFirst)
{
  device::Framebuffer& screen = device::screen();
  ASSERT_EQ(screen.format, device::ScreenFormat::Rgb565);
  auto at = [&](int x, int y) -> uint16_t& { return reinterpret_cast<uint16_t*>(screen.pixels + size_t(y) * size_t(screen.stride))[x]; };
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      at(x, y) = pattern(x, y);
  // An L of three rectangles in two bands, as a window partly covered.
  const gdi::Region target = region_of({ { 40, 40, 120, 70 }, { 40, 70, 70, 130 }, { 90, 70, 120, 130 } });
  const user::ScreenPoint shift = GetParam();
  user::copy_screen_pixels(target, shift);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      int from_x = x - int(shift.x), from_y = y - int(shift.y);
      bool moved = target.contains(x, y) && from_x >= 0 && from_y >= 0 && from_x < screen.width && from_y < screen.height;
      ASSERT_EQ(at(x, y), moved ? pattern(from_x, from_y) : pattern(x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shifts, ScreenCopy,
    ::testing::Values(user::ScreenPoint { 0, 0 }, user::ScreenPoint { 5, 0 }, user::ScreenPoint { -5, 0 }, user::ScreenPoint { 0, 9 }, user::ScreenPoint { 0, -9 },
        user::ScreenPoint { 7, 11 }, user::ScreenPoint { -7, 11 }, user::ScreenPoint { 7, -11 }, user::ScreenPoint { -7, -11 },
        user::ScreenPoint { 30, 0 }, user::ScreenPoint { -50, -45 }));

}
}
