// Drawing through GetDC(window) allocates no heap memory once warm, as long
// as the window tree does not change.
#include "user_fixture.h"

#include "platform/win32/gdi.h"
#include "tests/support/allocation_counter.h"

namespace usertest {
namespace {

size_t allocations_of_draws(HWND window, HBRUSH brush)
{
  uint64_t before = testenv::heapAllocations();
  for (int i = 0; i < 50; ++i) {
    HDC dc = GetDC(window);
    RECT lens { i, i, i + 120, i + 160 };
    FillRect(dc, &lens, brush);
    ReleaseDC(window, dc);
  }
  return size_t(testenv::heapAllocations() - before);
}

TEST_F(UserTest, WindowContextsAllocateNothingOnceWarm)
{
  uint64_t before = testenv::heapAllocations();
  ::operator delete(::operator new(8)); // a direct call, never elided
  ASSERT_GT(testenv::heapAllocations(), before) << "the counting operator new is not in use";

  make_window({ 0, 0, 240, 320 });                  // the home screen
  HWND main = make_window({ 0, 0, 240, 320 });
  HWND task_bar = make_window({ 0, 0, 240, 26 }, WS_VISIBLE); // above the main window
  make_window({ 200, 294, 240, 320 }, 0);           // a hidden button
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));

  allocations_of_draws(main, brush);
  EXPECT_EQ(allocations_of_draws(main, brush), 0u);

  ShowWindow(task_bar, SW_HIDE); // the tree changed: one warm-up again
  settle();
  allocations_of_draws(main, brush);
  EXPECT_EQ(allocations_of_draws(main, brush), 0u);
  DeleteObject(brush);
}

}
}
