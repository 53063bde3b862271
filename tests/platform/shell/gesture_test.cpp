// Tap and hold: what the stylus does while the shell waits decides it.
#include "tests/support/program_env.h"

#include "platform/device/device.h"
#include "platform/user/input.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Times are absolute on the device's clock, and a list must be in ascending order, since the
// source looks only at the next input.
struct TimedInput {
  uint32_t at_ms;
  std::function<void()> deliver;
};

// Delivers each input at its time; with nothing left, time runs to the
// deadline.
class TimedInputSource final : public device::InputSource {
public:
  explicit TimedInputSource(std::vector<TimedInput> inputs) : m_inputs(std::move(inputs)) { }

  // Returns true after delivering an input, false when the deadline comes first, and nothing when
  // no input is left and there is no deadline to run to. With an input at 200 and a deadline of
  // 100, the clock moves to 100 and the input waits for a later call. An input due exactly at the
  // deadline is still delivered.
  std::optional<bool> run_until_input(std::optional<device::Milliseconds> deadline_ms) override
  {
    if (m_next == m_inputs.size() || (deadline_ms && *deadline_ms < m_inputs[m_next].at_ms)) {
      if (!deadline_ms)
        return std::nullopt;
      device::advance_time_to(*deadline_ms);
      return false;
    }
    device::advance_time_to(m_inputs[m_next].at_ms);
    m_inputs[m_next++].deliver();
    return true;
  }

private:
  std::vector<TimedInput> m_inputs;
  size_t m_next { 0 };
};

std::vector<UINT> g_other_window_messages;

// Both windows use this procedure, so the list would also show a WM_USER dispatched to the client
// too early.
LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_USER)
    g_other_window_messages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

class Gesture : public testing::Test {
protected:
  void SetUp() override { prepare(); }
  // The device holds a plain pointer to the source, so it is taken away before the fixture
  // destroys it.
  void TearDown() override { device::set_input_source(nullptr); }

  // A fresh device with the stylus down at (50, 60) on the client, the
  // touch already retrieved.
  void prepare()
  {
    // Table tests call prepare again for each case. The expected times count on the clock starting
    // from 0 here.
    testenv::freshDevice();
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = recording_procedure;
    window_class.lpszClassName = u"GestureTest";
    RegisterClassW(&window_class);
    other = CreateWindowExW(0, u"GestureTest", u"other", WS_POPUP | WS_VISIBLE, 200, 0, 40, 40, NULL, NULL, NULL, NULL);
    client = CreateWindowExW(0, u"GestureTest", u"client", WS_POPUP | WS_VISIBLE, 0, 0, 200, 320, NULL, NULL, NULL,
        NULL);
    g_other_window_messages.clear();
    user::inject_stylus(user::StylusAction::Down, 50, 60);
    MSG down {};
    // Empties the queue of all windows, so that a stylus message found later can only come from
    // the input given to recognize.
    while (PeekMessageW(&down, NULL, 0, 0, PM_REMOVE))
      DispatchMessageW(&down);
  }

  DWORD recognize(std::vector<TimedInput> inputs)
  {
    // Kept in a member because the device still points to the source after this method returns.
    source = std::make_unique<TimedInputSource>(std::move(inputs));
    device::set_input_source(source.get());
    SHRGINFO info {};
    info.cbSize = sizeof(info);
    info.hwndClient = client;
    info.ptDown = { 50, 60 };
    // Asks for the recognized gesture as the return value instead of a notification to the client.
    info.dwFlags = SHRG_RETURNCMD;
    return SHRecognizeGesture(&info);
  }

  // The first stylus message left for the program's loop, or WM_NULL.
  MSG first_stylus_message()
  {
    MSG message {};
    // The range takes in moves, presses and releases. Leaving the message in the queue shows what
    // the program's own loop would get next.
    if (!PeekMessageW(&message, client, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE))
      message.message = WM_NULL;
    return message;
  }

  HWND client { NULL };
  HWND other { NULL };
  std::unique_ptr<TimedInputSource> source;
};

std::function<void()> stylus(user::StylusAction action, int x, int y)
{
  // Captures by copy, as the function runs only when the clock reaches its time, long after the
  // arguments are gone.
  return [=] { user::inject_stylus(action, x, y); };
}

struct GestureCase {
  const char* name;
  std::vector<TimedInput> inputs;
  DWORD result;
  uint32_t decided_at_ms;
  UINT left_in_queue; // the first stylus message the program still gets
  LPARAM left_position;
};

TEST_F(Gesture, TheStylusDecidesBetweenTapAndHold)
{
  using user::StylusAction;
  // The hold is decided at 500 ms. A move of 5 pixels on either axis still counts as holding and
  // is swallowed, while 6 pixels end the wait and leave the move for the program. After a small
  // move and a lift, the first message left is therefore the release.
  const GestureCase cases[] = {
    { "held", {}, GN_CONTEXTMENU, 500, WM_NULL, 0 },
    { "lifted", { { 200, stylus(StylusAction::Up, 50, 60) } }, 0, 200, WM_LBUTTONUP, MAKELPARAM(50, 60) },
    { "moved_away_in_x", { { 100, stylus(StylusAction::Move, 56, 60) } }, 0, 100, WM_MOUSEMOVE, MAKELPARAM(56, 60) },
    { "moved_away_in_y", { { 100, stylus(StylusAction::Move, 50, 54) } }, 0, 100, WM_MOUSEMOVE, MAKELPARAM(50, 54) },
    { "small_move_then_held", { { 100, stylus(StylusAction::Move, 55, 65) } }, GN_CONTEXTMENU, 500, WM_NULL, 0 },
    { "small_move_then_lifted",
        { { 100, stylus(StylusAction::Move, 45, 55) }, { 300, stylus(StylusAction::Up, 45, 55) } }, 0, 300,
        WM_LBUTTONUP, MAKELPARAM(45, 55) },
    { "lifted_after_the_hold_time", { { 600, stylus(StylusAction::Up, 50, 60) } }, GN_CONTEXTMENU, 500, WM_NULL, 0 },
  };
  for (const GestureCase& test : cases) {
    SCOPED_TRACE(test.name);
    prepare();
    EXPECT_EQ(recognize(test.inputs), test.result);
    EXPECT_EQ(device::now_ms(), test.decided_at_ms);
    MSG left = first_stylus_message();
    EXPECT_EQ(left.message, test.left_in_queue);
    if (test.left_in_queue != WM_NULL) {
      EXPECT_EQ(left.lParam, test.left_position);
    }
  }
}

// The pixels of the screen around the touch point (50, 60).
std::vector<uint32_t> pixels_around_the_touch()
{
  // A square of 49 by 49 pixels, row by row; changed_pixels compares two such lists by index, so
  // the order must stay the same.
  std::vector<uint32_t> pixels;
  for (int y = 60 - 24; y <= 60 + 24; ++y)
    for (int x = 50 - 24; x <= 50 + 24; ++x)
      pixels.push_back(testenv::screenPixel(x, y));
  return pixels;
}

size_t changed_pixels(const std::vector<uint32_t>& before)
{
  std::vector<uint32_t> now = pixels_around_the_touch();
  size_t changed = 0;
  for (size_t i = 0; i < now.size(); ++i)
    changed += now[i] != before[i];
  return changed;
}

// While the shell waits a ring fills in around the touch point; however the
// wait ends, the screen is then as it was, to the pixel.
TEST_F(Gesture, TheRingFillsInAndLeavesNoTrace)
{
  using user::StylusAction;
  const std::pair<const char*, std::vector<TimedInput>> endings[] = {
    { "held", {} },
    { "lifted", { { 300, stylus(StylusAction::Up, 50, 60) } } },
    { "moved_away", { { 300, stylus(StylusAction::Move, 80, 60) } } },
  };
  for (const auto& [name, ending] : endings) {
    SCOPED_TRACE(name);
    prepare();
    // On a plain background a wrongly restored pixel could have the right colour by chance; a
    // pattern makes it visible.
    testenv::paintScreenPattern(7);
    std::vector<uint32_t> before = pixels_around_the_touch();
    // The starting values fail the checks below, so an input that is not delivered cannot go
    // unnoticed.
    size_t at_start = 1, half_way = 0, near_the_end = 0;
    std::vector<TimedInput> inputs { { 0, [&] { at_start = changed_pixels(before); } },
      { 250, [&] { half_way = changed_pixels(before); } } };
    inputs.insert(inputs.end(), ending.begin(), ending.end());
    // Goes after the ending to keep the times ascending. When the stylus lifts or leaves at 300
    // the wait is over before 499, so near_the_end stays 0 and is compared only for the held case.
    inputs.push_back({ 499, [&] { near_the_end = changed_pixels(before); } });
    recognize(inputs);
    EXPECT_EQ(at_start, 0u);
    EXPECT_GT(half_way, 0u);
    if (ending.empty()) {
      EXPECT_GT(near_the_end, half_way);
    }
    EXPECT_EQ(changed_pixels(before), 0u);
  }
}

TEST_F(Gesture, OtherWindowsGetTheirMessagesWhileTheClientWaits)
{
  DWORD result = recognize({ { 100, [this] {
                                PostMessageW(other, WM_USER, 0, 0);
                                PostMessageW(client, WM_USER, 0, 0);
                              } } });
  EXPECT_EQ(result, DWORD(GN_CONTEXTMENU));
  // One entry means that the other window's message was dispatched during the wait and the
  // client's was not; the latter must still be queued.
  EXPECT_EQ(g_other_window_messages.size(), 1u);
  MSG message {};
  EXPECT_TRUE(PeekMessageW(&message, client, WM_USER, WM_USER, PM_NOREMOVE));
}

TEST_F(Gesture, ABadRequestFailsAtOnce)
{
  SHRGINFO info {};
  info.cbSize = sizeof(info) - 1;
  info.hwndClient = client;
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
  info.cbSize = sizeof(info);
  info.hwndClient = NULL;
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
  EXPECT_EQ(SHRecognizeGesture(nullptr), 0u);
  // No time has passed, so none of the three requests began to wait.
  EXPECT_EQ(device::now_ms(), 0u);
}

}
