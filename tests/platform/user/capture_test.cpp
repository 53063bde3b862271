// The capture changing hands: the window that loses it hears of it with
// WM_CAPTURECHANGED, naming the new holder, once the new holder has it.
#include "platform/win32.h"
#include "tests/platform/user/user_fixture.h"

#include <functional>

namespace {

using usertest::UserTest;

// Runs short sequences of SetCapture and ReleaseCapture on a window and its child, then compares
// the WM_CAPTURECHANGED entries in the shared log with the expected pairs of loser and new holder.
// A second test replaces the window procedure of first to look at the capture while the message is
// being handled.
class CaptureTest : public UserTest {
protected:
  void SetUp() override
  {
    UserTest::SetUp();
    first = make_window({ 0, 26, 100, 100 });
    second = make_window({ 0, 0, 20, 20 }, WS_VISIBLE, first);
  }

  // The holder is null when the capture was released and not taken over.
  struct Change {
    HWND loser;
    HWND holder;
    bool operator==(const Change&) const = default;
  };

  std::vector<Change> changes()
  {
    std::vector<Change> found;
    for (const usertest::Logged& entry : usertest::message_log())
      if (entry.message == WM_CAPTURECHANGED)
        found.push_back({ entry.hwnd, reinterpret_cast<HWND>(entry.lparam) });
    return found;
  }

  HWND first { nullptr };
  HWND second { nullptr };
};

TEST_F(CaptureTest, TheWindowLosingTheCaptureIsTold)
{
  struct Case {
    const char* name;
    std::function<void(HWND, HWND)> steps;
    std::vector<std::pair<int, int>> told; // (loser, holder): 1 first, 2 second, 0 none
  };
  const Case cases[] = {
    { "set on a window without capture", [](HWND a, HWND) { SetCapture(a); }, {} },
    { "set again on the holder", [](HWND a, HWND) { SetCapture(a); SetCapture(a); }, {} },
    { "taken by another", [](HWND a, HWND b) { SetCapture(a); SetCapture(b); }, { { 1, 2 } } },
    { "released", [](HWND a, HWND) { SetCapture(a); ReleaseCapture(); }, { { 1, 0 } } },
    { "released with none held", [](HWND, HWND) { ReleaseCapture(); }, {} },
    { "passed back and released", [](HWND a, HWND b) { SetCapture(a); SetCapture(b); SetCapture(a); ReleaseCapture(); },
        { { 1, 2 }, { 2, 1 }, { 1, 0 } } },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The release comes before the clearing, because giving up a capture left by the previous row
    // may itself log a message.
    ReleaseCapture();
    usertest::message_log().clear();
    test.steps(first, second);
    // Turns the numbers of a row into handles, so { 1, 0 } becomes first losing the capture to no
    // window.
    HWND windows[] = { nullptr, first, second };
    std::vector<Change> expected;
    for (auto [loser, holder] : test.told)
      expected.push_back({ windows[loser], windows[holder] });
    EXPECT_EQ(changes(), expected);
  }
}

// A global, since a window procedure has no other route to the test here.
HWND capture_seen = nullptr;

LRESULT CALLBACK noting_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Sampled inside the handler: a check made after SetCapture returns could not tell whether the
  // new holder was set before or after the message.
  if (message == WM_CAPTURECHANGED)
    capture_seen = GetCapture();
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(CaptureTest, TheNewHolderHasTheCaptureWhenTheLoserIsTold)
{
  SetWindowLongPtrW(first, GWLP_WNDPROC, LONG_PTR(noting_procedure));
  SetCapture(first);
  // SetCapture answers the previous holder.
  EXPECT_EQ(SetCapture(second), first);
  EXPECT_EQ(capture_seen, second);
}

}
