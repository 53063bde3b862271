// Drawing through GetDC(window) allocates no heap memory once warm, as long
// as the window tree does not change.
#include "user_fixture.h"

#include "platform/win32/gdi.h"

#include <cstdlib>
#include <new>

namespace {
size_t allocations = 0;

// Out of line, so that GCC does not mistake the replaced delete's free for a
// mismatch with the new expressions it inlines it into.
[[gnu::noinline]] void release(void* p) { std::free(p); }
}

void* operator new(size_t size)
{
  ++allocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }

namespace usertest {
namespace {

size_t allocations_of_draws(HWND window, HBRUSH brush)
{
  size_t before = allocations;
  for (int i = 0; i < 50; ++i) {
    HDC dc = GetDC(window);
    RECT lens { i, i, i + 120, i + 160 };
    FillRect(dc, &lens, brush);
    ReleaseDC(window, dc);
  }
  return allocations - before;
}

TEST_F(UserTest, WindowContextsAllocateNothingOnceWarm)
{
  size_t before = allocations;
  delete new int(1);
  ASSERT_GT(allocations, before) << "the counting operator new is not in use";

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
