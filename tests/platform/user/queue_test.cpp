// The order in which the queue hands out messages, its filters, and how
// GetMessageW waits on the device.
#include "user_fixture.h"

#include "platform/win32/kernel.h"

#include <optional>
#include <string>

namespace usertest {
namespace {

// Queues messages from several sources and checks what PeekMessageW and GetMessageW hand out next,
// under which filter and after what wait. The parameterized suite makes a list of sources pending,
// drains the queue and compares the order with the expected one, naming each source by the message
// it yields. The other tests build windows with the fixture's helpers and cover painting order,
// filters, timers, typed characters and key state. Device time is advanced explicitly, by a test
// or by the scripted input source while GetMessageW waits, so timer results are exact.
enum class Source { Posted, Input, Quit, Paint, Timer };

UINT message_of(Source source)
{
  switch (source) {
  case Source::Posted:
    return WM_USER;
  case Source::Input:
    return WM_LBUTTONDOWN;
  case Source::Quit:
    return WM_QUIT;
  case Source::Paint:
    return WM_PAINT;
  case Source::Timer:
    break;
  }
  return WM_TIMER;
}

struct OrderCase {
  const char* name;
  std::vector<Source> queued;   // in the order they are queued
  std::vector<Source> expected; // in the order they are retrieved
};

class RetrievalOrder : public UserTest, public ::testing::WithParamInterface<OrderCase> {
protected:
  // Makes one message of the given source pending without retrieving anything, so calls in a row
  // build up the queue a case describes.
  void queue(Source source, HWND window)
  {
    switch (source) {
    case Source::Posted:
      PostMessageW(window, WM_USER, 0, 0);
      break;
    case Source::Input:
      user::inject_stylus(user::StylusAction::Down, 5, 5);
      break;
    case Source::Quit:
      PostQuitMessage(3);
      break;
    case Source::Paint:
      InvalidateRect(window, nullptr, FALSE);
      break;
    case Source::Timer:
      SetTimer(window, 1, 10, nullptr);
      // Advancing the clock by the full interval makes the timer due before anything is retrieved;
      // otherwise the loop in the test would find no WM_TIMER.
      device::advance_time_to(device::now_ms() + 10);
      break;
    }
  }
};

TEST_P(RetrievalOrder, FollowsThePlatformsPriorities)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  for (Source source : GetParam().queued)
    queue(source, window);
  std::vector<UINT> retrieved;
  MSG msg {};
  // Nothing in this loop moves the device clock, so the repeating timer yields one message and the
  // loop ends. PeekMessageW also returns TRUE for WM_QUIT, so the quit request is recorded like
  // the rest.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    retrieved.push_back(msg.message);
    DispatchMessageW(&msg); // WM_PAINT leaves the queue only by painting
  }
  std::vector<UINT> expected;
  for (Source source : GetParam().expected)
    expected.push_back(message_of(source));
  EXPECT_EQ(retrieved, expected);
}

// Each row queues its sources in an order that differs from the priorities or tests a tie between
// two of them. For example, Input, Quit, Posted comes out as Posted, Quit, Input. The names become
// test names, so they must be unique and use only letters, digits and underscores.
const OrderCase ORDER_CASES[] = {
  { "input_after_posted_even_when_first", { Source::Input, Source::Posted }, { Source::Posted, Source::Input } },
  { "quit_waits_for_posted_but_not_for_input", { Source::Input, Source::Quit, Source::Posted },
      { Source::Posted, Source::Quit, Source::Input } },
  { "input_after_the_quit_request_comes_too_late", { Source::Quit, Source::Input }, { Source::Quit, Source::Input } },
  { "quit_before_paint", { Source::Paint, Source::Quit }, { Source::Quit, Source::Paint } },
  { "paint_before_timer", { Source::Timer, Source::Paint }, { Source::Paint, Source::Timer } },
  { "all_of_them", { Source::Timer, Source::Paint, Source::Quit, Source::Input, Source::Posted },
      { Source::Posted, Source::Quit, Source::Input, Source::Paint, Source::Timer } },
};

INSTANTIATE_TEST_SUITE_P(Cases, RetrievalOrder, ::testing::ValuesIn(ORDER_CASES),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserTest, PaintGoesToParentsBeforeChildrenAndNeedsNoRemoval)
{
  HWND parent = make_window({ 0, 0, 100, 100 });
  HWND child = make_window({ 10, 10, 50, 50 }, WS_VISIBLE, parent);
  // The child is invalidated first, so getting the parent first shows that the tree decides and
  // not the order of invalidation.
  InvalidateRect(child, nullptr, FALSE);
  InvalidateRect(parent, nullptr, FALSE);
  MSG msg {};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, parent);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, parent) << "WM_PAINT stays until the window is validated";
  ValidateRect(parent, nullptr);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, child);
}

TEST_F(UserTest, FiltersSelectByWindowAndRange)
{
  HWND first = make_window({ 0, 0, 100, 100 });
  HWND child = make_window({ 0, 0, 10, 10 }, WS_VISIBLE, first);
  HWND second = make_window({ 100, 0, 200, 100 });
  // The message for the second window is queued first. If the window filter were ignored, the
  // first case would find WM_USER instead of WM_USER + 1.
  PostMessageW(second, WM_USER, 0, 0);
  PostMessageW(child, WM_USER + 1, 0, 0);
  PostMessageW(first, WM_COMMAND, 0, 0);
  PostMessageW(nullptr, WM_USER + 2, 0, 0);
  PostQuitMessage(0);

  // A range of 0 to 0 means no range filter, and an empty `expected` means that PeekMessageW must
  // find nothing.
  struct {
    HWND window;
    UINT first, last;
    std::optional<UINT> expected;
  } cases[] = {
    { first, 0, 0, WM_USER + 1 },                   // the window's children count
    { first, WM_COMMAND, WM_COMMAND, WM_COMMAND },
    { second, WM_COMMAND, WM_COMMAND, std::nullopt },
    { reinterpret_cast<HWND>(intptr_t(-1)), 0, 0, WM_USER + 2 }, // posted to no window
    { first, WM_QUIT, WM_QUIT, std::nullopt },       // the quit request belongs to no window
    { nullptr, WM_QUIT, WM_QUIT, WM_QUIT },
    { nullptr, WM_USER + 5, WM_USER + 9, WM_QUIT }, // the quit request ignores the range
  };
  for (const auto& c : cases) {
    MSG msg {};
    // PM_NOREMOVE leaves the queue as it was, so every case searches the same five messages.
    BOOL found = PeekMessageW(&msg, c.window, c.first, c.last, PM_NOREMOVE);
    EXPECT_EQ(found != FALSE, c.expected.has_value()) << c.first;
    if (found && c.expected) {
      EXPECT_EQ(msg.message, *c.expected);
    }
  }
  // A destroyed window used as a filter is an error and does not mean "any window". The quit
  // request is still pending here, yet neither call returns it, and GetMessageW reports -1 instead
  // of waiting.
  HWND stale = make_window({ 0, 0, 1, 1 });
  DestroyWindow(stale);
  MSG msg {};
  EXPECT_FALSE(PeekMessageW(&msg, stale, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(GetMessageW(&msg, stale, 0, 0), -1);
}

// Gives one stylus tap when asked, or lets time reach the deadline.
class ScriptedInput : public device::InputSource {
public:
  // Stands in for the device while GetMessageW waits. It returns true after injecting a tap and
  // false after moving the clock to the deadline. With no tap left and no deadline nothing could
  // end the wait, so it returns an empty optional.
  std::optional<bool> run_until_input(std::optional<device::Milliseconds> deadline_ms) override
  {
    deadlines.push_back(deadline_ms);
    if (taps_left > 0) {
      --taps_left;
      user::inject_stylus(user::StylusAction::Down, 5, 5);
      return true;
    }
    if (!deadline_ms)
      return std::nullopt;
    device::advance_time_to(*deadline_ms);
    return false;
  }
  int taps_left { 0 };
  // The deadline of every wait, in call order, so a test can see how long GetMessageW was prepared
  // to wait.
  std::vector<std::optional<device::Milliseconds>> deadlines;
};

TEST_F(UserTest, GetMessageWaitsForInputOrTheNextTimer)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  ScriptedInput input;
  input.taps_left = 1;
  device::set_input_source(&input);
  MSG msg {};
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_LBUTTONDOWN));
  // The tap at (5, 5) names no window; it reaches this one because the point lies inside it.
  EXPECT_EQ(msg.hwnd, window);

  // The only tap is used up, so the next wait can end only by the timer. The deadline passed to
  // the input source must be start + 250, and the message carries that same time.
  device::Milliseconds start = device::now_ms();
  SetTimer(window, 7, 250, nullptr);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_EQ(msg.wParam, WPARAM(7));
  EXPECT_EQ(input.deadlines.back(), std::optional<device::Milliseconds>(start + 250));
  EXPECT_EQ(msg.time, start + 250);

  // GetMessageW returns FALSE for WM_QUIT, which is what ends a normal message loop; the exit code
  // travels in wParam.
  PostQuitMessage(9);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, WPARAM(9));
}

// The list lives as long as the program, so a test must clear it before counting calls.
std::vector<UINT_PTR>& timer_calls()
{
  static std::vector<UINT_PTR> calls;
  return calls;
}

void CALLBACK record_timer(HWND, UINT, UINT_PTR id, DWORD) { timer_calls().push_back(id); }

TEST_F(UserTest, TimerCallbackRunsOnDispatchAndKillStopsTheTimer)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  timer_calls().clear();
  SetTimer(window, 4, 10, record_timer);
  // In 35 ms the 10 ms timer expires at 10, 20 and 30, but only one message is waiting when the
  // queue is read.
  device::advance_time_to(device::now_ms() + 35);
  MSG msg {};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&msg);
  EXPECT_EQ(timer_calls(), (std::vector<UINT_PTR> { 4 })) << "expirations in between coalesce";
  EXPECT_TRUE(logged_messages(window).empty()) << "the callback takes the message, not the window";
  EXPECT_TRUE(KillTimer(window, 4));
  device::advance_time_to(device::now_ms() + 100);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // The first KillTimer removed the timer, so a second one has nothing to stop and fails.
  EXPECT_FALSE(KillTimer(window, 4));
}

// Device time runs on past the 32-bit tick count, which wraps as on the
// device: a timer set just before the wrap waits its interval, then repeats.
TEST_F(UserTest, TimersKeepTheirIntervalAcrossTheTickCountsWrap)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  constexpr device::Milliseconds WRAP = 0x100000000;
  device::advance_time_to(WRAP - 50);
  // Set at WRAP - 50 with an interval of 100, the timer is due at WRAP + 50, where the 32-bit tick
  // count reads 50. Its repeat at WRAP + 150 reads 150.
  SetTimer(window, 3, 100, nullptr);
  MSG msg {};
  for (device::Milliseconds due : { WRAP + 50, WRAP + 150 }) {
    // One millisecond early nothing may be pending; a due time compared after truncation to 32
    // bits could fire here.
    device::advance_time_to(due - 1);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << due;
    device::advance_time_to(due);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << due;
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.time, DWORD(due - WRAP));
    EXPECT_EQ(GetTickCount(), DWORD(due - WRAP));
  }
}

TEST_F(UserTest, TranslateMessagePostsTheTypedCharacter)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  SetFocus(window);
  // The `held` keys go down before `key` and come up after it. Control with a letter gives the
  // letter's place in the alphabet, so Q gives 17.
  struct {
    std::vector<UINT> held;
    UINT key;
    WPARAM expected; // 0: no WM_CHAR
  } cases[] = {
    { {}, 'A', u'a' },
    { { VK_SHIFT }, 'A', u'A' },
    { { VK_CONTROL }, 'Q', 17 },
    { {}, VK_RETURN, u'\r' },
    { {}, VK_LEFT, 0 },
  };
  for (const auto& c : cases) {
    for (UINT key : c.held)
      user::inject_key(key, true);
    user::inject_key(c.key, true);
    std::optional<WPARAM> typed;
    MSG msg {};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // TranslateMessage posts WM_CHAR to the queue, so this same loop retrieves it on a later
      // pass.
      TranslateMessage(&msg);
      if (msg.message == WM_CHAR)
        typed = msg.wParam;
    }
    EXPECT_EQ(typed.value_or(0), c.expected) << c.key;
    user::inject_key(c.key, false);
    for (UINT key : c.held)
      user::inject_key(key, false);
    // Key state follows retrieval, so the releases must leave the queue too; otherwise a modifier
    // could still count as held in the next case.
    settle();
  }
}

TEST_F(UserTest, KeyStateFollowsRetrievalWhileAsyncStateFollowsTheDevice)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  SetFocus(window);
  user::inject_key(VK_CONTROL, true);
  // The high bit of the returned SHORT means "down", so a pressed key reads as a negative number.
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "the key-down message is still queued";
  MSG msg {};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
}

}
}
