// An allocation that fails anywhere inside a window-system call makes the
// call fail as documented (ERROR_NOT_ENOUGH_MEMORY) and leaves no half-made
// window behind; it never throws to the caller.
#include "user_fixture.h"

#include "tests/support/allocation_counter.h"

namespace usertest {
namespace {

// Repeats one CreateWindowExW call, refusing a later allocation each round, until a round ends
// without reaching the refused one. After every round the window tree must hold as many windows as
// before, which exposes a window left half-made. A creation case chooses the style and whether
// there is a parent.
size_t window_count()
{
  size_t count = 0;
  user::tree().for_each([&](HWND, const user::Window&) { ++count; });
  return count;
}

struct CreationCase {
  const char* label;
  DWORD style;
  bool child;
};

const CreationCase creation_cases[] = {
  { "hidden top-level window", 0, false },
  { "visible top-level window", WS_VISIBLE, false },
  { "visible child window", WS_VISIBLE, true },
};

TEST_F(UserTest, CreateWindowFailsCleanlyWhereverAnAllocationFails)
{
  for (const CreationCase& c : creation_cases) {
    SCOPED_TRACE(c.label);
    HWND parent = c.child ? make_window({ 0, 0, 200, 200 }) : nullptr;
    // Counted after the parent is made, so the parent is part of both numbers.
    size_t windows_before = window_count();
    bool completed = false;
    int refused = 0;
    for (uint64_t failing = 0; !completed; ++failing) {
      ASSERT_LT(failing, 10000u) << "the call never got past the failing allocation";
      // Cleared so that the error checked below can only come from this round.
      SetLastError(ERROR_SUCCESS);
      HWND window = nullptr;
      bool failed = false;
      {
        // The inner block limits the refusal to the call under test, and failed() has to be read
        // before the object goes.
        testenv::FailingAllocation failure(failing);
        window = CreateWindowExW(0, TEST_CLASS, u"A title longer than the short-string buffer", c.style, 10, 20, 100,
            80, parent, nullptr, nullptr, nullptr);
        failed = failure.failed();
      }
      completed = !failed;
      if (window) {
        // A window may be returned although an allocation was refused; that round is not the last
        // one.
        EXPECT_TRUE(IsWindow(window));
        DestroyWindow(window);
      } else {
        EXPECT_TRUE(failed) << "failed without a failing allocation";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY)) << "allocation " << failing;
        ++refused;
      }
      settle();
      ASSERT_EQ(window_count(), windows_before) << "allocation " << failing << " left a window behind";
    }
    // Guards against passing without a single creation having failed.
    EXPECT_GT(refused, 0);
    // The window system still works.
    HWND after = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, parent);
    EXPECT_TRUE(IsWindow(after));
    DestroyWindow(after);
    if (parent)
      DestroyWindow(parent);
  }
}

}
}
