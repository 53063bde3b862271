// Activation and focus: who gets WM_ACTIVATE with which state, and in which
// order, when windows are brought forward, destroyed, hidden or tapped.
#include "user_fixture.h"

namespace usertest {
namespace {

// Moves the activation by API calls and injected stylus input, then compares the shared message
// log with an exact expected sequence. logged_activations() keeps only WM_ACTIVATE, while
// logged_focus_events() interleaves the focus messages and the markers nesting_procedure adds, so
// order across message kinds can be checked too. Tests that prepare a focus first call settle()
// before the step under test, because leftovers of the setup would break the exact comparison. The
// later tests retrieve injected taps and keys from the queue and check which window each was
// addressed to.
struct Activation {
  HWND window;
  WORD state;
  HWND other;
  bool operator==(const Activation&) const = default;
};

// Keeps arrival order. Only the low word of wParam is the state; the high word, the minimized
// flag, is dropped.
std::vector<Activation> logged_activations()
{
  std::vector<Activation> activations;
  for (const Logged& entry : message_log()) {
    if (entry.message == WM_ACTIVATE)
      activations.push_back({ entry.hwnd, LOWORD(entry.wparam), reinterpret_cast<HWND>(entry.lparam) });
  }
  return activations;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Activation.
void PrintTo(const Activation& a, std::ostream* os) { *os << a.window << " state " << a.state << " other " << a.other; }

// Sets bit 0 of the handle, so 0x1000 would become 0x1001. The tests expect SetForegroundWindow to
// find the same window as without the bit.
HWND with_low_bit(HWND window) { return reinterpret_cast<HWND>(uintptr_t(window) | 1); }

// WM_ACTIVATE, WM_KILLFOCUS and WM_SETFOCUS in the order they came, with the
// other window each names (lParam of WM_ACTIVATE, wParam of the others), and
// a marker where a WM_ACTIVATE handling that began earlier ended.
constexpr UINT ACTIVATE_HANDLED = WM_USER + 100;

// Fields a message has no use for hold zero or null, because the defaulted comparison looks at all
// four.
struct FocusEvent {
  HWND window;
  UINT message;
  WORD state; // WM_ACTIVATE's
  HWND other;
  bool operator==(const FocusEvent&) const = default;
};

void PrintTo(const FocusEvent& e, std::ostream* os)
{
  *os << e.window << " message " << e.message << " state " << e.state << " other " << e.other;
}

// The other window comes from lParam for WM_ACTIVATE but from wParam for the two focus messages.
// Everything else in the log is skipped.
std::vector<FocusEvent> logged_focus_events()
{
  std::vector<FocusEvent> events;
  for (const Logged& entry : message_log()) {
    if (entry.message == WM_ACTIVATE)
      events.push_back({ entry.hwnd, entry.message, LOWORD(entry.wparam), reinterpret_cast<HWND>(entry.lparam) });
    else if (entry.message == WM_KILLFOCUS || entry.message == WM_SETFOCUS)
      events.push_back({ entry.hwnd, entry.message, 0, reinterpret_cast<HWND>(entry.wparam) });
    else if (entry.message == ACTIVATE_HANDLED)
      events.push_back({ entry.hwnd, entry.message, 0, nullptr });
  }
  return events;
}

// These four builders fill the unused fields just as logged_focus_events() does, so expected and
// logged events compare equal.
FocusEvent activated(HWND window, WORD state, HWND other) { return { window, WM_ACTIVATE, state, other }; }
FocusEvent killed(HWND window, HWND other) { return { window, WM_KILLFOCUS, 0, other }; }
FocusEvent focused(HWND window, HWND other) { return { window, WM_SETFOCUS, 0, other }; }
FocusEvent activation_done(HWND window) { return { window, ACTIVATE_HANDLED, 0, nullptr }; }

// Logs where the default handling of WM_ACTIVATE ends.
LRESULT CALLBACK nesting_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  // Logged before the default handling runs; otherwise the messages sent from inside it would come
  // ahead of the one that caused them.
  message_log().push_back({ hwnd, message, wparam, lparam });
  LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
  // Whatever DefWindowProcW sent while handling WM_ACTIVATE now lies between that entry and this
  // marker.
  if (message == WM_ACTIVATE)
    message_log().push_back({ hwnd, ACTIVATE_HANDLED, 0, 0 });
  return result;
}

TEST_F(UserTest, ForegroundWithLowBitActivatesAndRaisesTheWindow)
{
  HWND first = make_window({ 0, 0, 100, 100 });
  HWND second = make_window({ 0, 0, 100, 100 });
  // The window made last starts out active, which is why it is the loser in the list expected
  // below.
  ASSERT_EQ(GetActiveWindow(), second);
  EXPECT_TRUE(SetForegroundWindow(with_low_bit(first)));
  EXPECT_EQ(logged_activations(),
      (std::vector<Activation> { { second, WA_INACTIVE, first }, { first, WA_ACTIVE, second } }));
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_EQ(GetFocus(), first);
  EXPECT_EQ(GetWindow(second, GW_HWNDFIRST), first);
  // Both windows have the same rectangle, so first was wholly covered and all of its 100 by 100
  // area needs painting.
  EXPECT_EQ(update_of(first).rects(), region_of({ { 0, 0, 100, 100 } }).rects()) << "uncovered by the raise";
}

TEST_F(UserTest, ForegroundBringsOwnedWindowsAlong)
{
  HWND owner = make_window({ 0, 0, 100, 100 });
  // With WS_POPUP the parent argument names an owner: the popup stays a top-level window with its
  // own place in the Z order.
  HWND popup = CreateWindowExW(0, TEST_CLASS, u"", WS_POPUP | WS_VISIBLE, 10, 10, 20, 20, owner, nullptr, nullptr, nullptr);
  HWND other = make_window({ 0, 0, 240, 320 });
  SetForegroundWindow(with_low_bit(owner));
  // Reading down from the top the order has to be popup, owner, other: an owned window stays above
  // its owner.
  EXPECT_EQ(GetWindow(other, GW_HWNDFIRST), popup);
  EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
  EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
  EXPECT_EQ(GetParent(popup), owner);
}

TEST_F(UserTest, DestroyingTheActiveWindowActivatesTheNextOne)
{
  HWND below = make_window({ 0, 0, 240, 320 });
  HWND hidden = make_window({ 0, 0, 240, 320 }, 0);
  HWND active = make_window({ 0, 0, 100, 100 });
  // Puts the hidden window above the others, so a search that ignored visibility would choose it.
  // SWP_NOACTIVATE leaves the active window as it was.
  SetWindowPos(hidden, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  settle();
  DestroyWindow(active);
  EXPECT_EQ(logged_activations(),
      (std::vector<Activation> { { active, WA_INACTIVE, below }, { below, WA_ACTIVE, active } }))
      << "hidden windows are passed over";
  EXPECT_EQ(GetActiveWindow(), below);
  EXPECT_EQ(GetFocus(), below);
}

TEST_F(UserTest, HidingTheLastWindowLeavesNoneActive)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  ShowWindow(window, SW_HIDE);
  EXPECT_EQ(logged_activations(), (std::vector<Activation> { { window, WA_INACTIVE, nullptr } }));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

// However the active window goes, the activation moves first and the focus
// follows it, each message naming the other window.
TEST_F(UserTest, FocusFollowsTheActivationWhenTheActiveWindowGoes)
{
  // The lambdas capture nothing, so they convert to plain function pointers.
  const struct {
    const char* name;
    void (*leave)(HWND);
  } ways[] = {
    { "hidden", [](HWND w) { ShowWindow(w, SW_HIDE); } },
    { "destroyed", [](HWND w) { DestroyWindow(w); } },
    { "closed", [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); } },
  };
  for (const auto& way : ways) {
    HWND below = make_window({ 0, 0, 240, 320 });
    HWND active = make_window({ 0, 0, 100, 100 });
    HWND child = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, active);
    // With the focus on a child, the lists can tell the window losing the focus (child) from the
    // one losing the activation (active).
    SetFocus(child);
    settle();
    way.leave(active);
    EXPECT_EQ(logged_focus_events(),
        (std::vector<FocusEvent> { activated(active, WA_INACTIVE, below), activated(below, WA_ACTIVE, active),
            killed(child, below), focused(below, child) }))
        << way.name;
    EXPECT_EQ(GetFocus(), below) << way.name;
    // Needed for the hidden window, which still exists. In the other two rows it is already gone
    // and the call merely fails.
    DestroyWindow(active);
    DestroyWindow(below);
    settle();
  }
}

TEST_F(UserTest, TheLastWindowGoingLosesTheActivationBeforeTheFocus)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  HWND child = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, window);
  SetFocus(child);
  settle();
  DestroyWindow(window);
  // No window is left to take over, so there is neither a WA_ACTIVE nor a WM_SETFOCUS, and both
  // messages name a null window.
  EXPECT_EQ(logged_focus_events(),
      (std::vector<FocusEvent> { activated(window, WA_INACTIVE, nullptr), killed(child, nullptr) }));
  EXPECT_EQ(GetFocus(), nullptr);
}

// The default WM_ACTIVATE handling gives an activated window the focus, so
// WM_SETFOCUS arrives while WM_ACTIVATE is being handled; not when the
// window is minimized.
TEST_F(UserTest, DefaultActivationSetsTheFocusInsideWmActivate)
{
  // A class of its own, so that nesting_procedure handles the messages and can add the markers.
  WNDCLASSW nesting {};
  nesting.lpfnWndProc = nesting_procedure;
  nesting.lpszClassName = u"Nesting";
  ASSERT_NE(RegisterClassW(&nesting), 0);
  auto make_nesting = [] {
    return CreateWindowExW(0, u"Nesting", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  };
  HWND first = make_nesting();
  HWND second = make_nesting();
  settle();
  SetActiveWindow(first);
  // The deactivation of second is finished before first hears anything. Both focus messages then
  // fall between the WM_ACTIVATE of first and its marker.
  EXPECT_EQ(logged_focus_events(),
      (std::vector<FocusEvent> { activated(second, WA_INACTIVE, first), activation_done(second),
          activated(first, WA_ACTIVE, second), killed(second, first), focused(first, second),
          activation_done(first) }));
  settle();
  // The high word TRUE says the window is minimized. The message is sent directly, so only the
  // default handling is exercised and the active window does not change.
  SendMessageW(second, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, TRUE), 0);
  EXPECT_EQ(GetFocus(), first) << "a minimized window takes no focus";
}

// SetFocus on a child of an inactive window activates that window first (the
// activation gives the window the focus) and answers the focus window as
// the activation left it.
TEST_F(UserTest, FocusOnAChildOfAnInactiveWindowActivatesItFirst)
{
  HWND target = make_window({ 0, 0, 100, 100 });
  HWND child = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, target);
  HWND other = make_window({ 0, 0, 240, 320 });
  ASSERT_EQ(GetFocus(), other);
  settle();
  // The answer is target, not other: by the time the focus reaches the child, the activation has
  // already moved it from other to target.
  EXPECT_EQ(SetFocus(child), target);
  // The focus moves twice, from other to target and then from target to child, and each move logs
  // a pair.
  EXPECT_EQ(logged_focus_events(),
      (std::vector<FocusEvent> { activated(other, WA_INACTIVE, target), activated(target, WA_ACTIVE, other),
          killed(other, target), focused(target, other), killed(target, child), focused(child, target) }));
  EXPECT_EQ(GetActiveWindow(), target);
}

// Returns a reference so that the test can assign the window and redirecting_procedure can read
// it. The value outlives the test.
HWND& activation_redirect()
{
  static HWND window = nullptr;
  return window;
}

// Hands any activation it gets on to activation_redirect().
LRESULT CALLBACK redirecting_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  // Deactivation has to be let through: the SetActiveWindow below deactivates this very window,
  // and reacting to that too would call it again from inside itself. Returning 0 skips the default
  // handling, which would give this window the focus.
  if (message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE) {
    SetActiveWindow(activation_redirect());
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// When activating the window's top-level window ends with another one
// active, the focus stays out of the inactive window.
TEST_F(UserTest, FocusIsNotGivenWhenTheActivationWentElsewhere)
{
  WNDCLASSW redirecting {};
  redirecting.lpfnWndProc = redirecting_procedure;
  redirecting.lpszClassName = u"Redirecting";
  ASSERT_NE(RegisterClassW(&redirecting), 0);
  // Created hidden and shown with SW_SHOWNA so that it is not activated yet; the redirect target
  // is only set afterwards.
  HWND window = CreateWindowExW(0, u"Redirecting", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, window);
  ShowWindow(window, SW_SHOWNA);
  activation_redirect() = make_window({ 0, 0, 240, 320 });
  // The null answer says that the focus was not given to child.
  EXPECT_EQ(SetFocus(child), nullptr);
  EXPECT_EQ(GetActiveWindow(), activation_redirect());
  EXPECT_EQ(GetFocus(), activation_redirect());
}

TEST_F(UserTest, TapOnAnInactiveWindowActivatesItBeforeTheTap)
{
  HWND tapped = make_window({ 0, 0, 240, 160 });
  HWND active = make_window({ 0, 160, 240, 320 });
  HWND child = make_window({ 10, 10, 50, 50 }, WS_VISIBLE, tapped);
  // The point (20, 30) lies in the child, whose corner is at (10, 10), so the message carries (10,
  // 20).
  user::inject_stylus(user::StylusAction::Down, 20, 30);
  EXPECT_TRUE(logged_activations().empty()) << "activation waits for the tap to be retrieved";
  MSG msg {};
  // Retrieving the tap is what activates the window, so the log is checked again only after this
  // call.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, child);
  EXPECT_EQ(msg.message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(msg.lParam, MAKELPARAM(10, 20));
  // The tap goes to the child, but the activation goes to its top-level window, with
  // WA_CLICKACTIVE instead of WA_ACTIVE.
  EXPECT_EQ(logged_activations(),
      (std::vector<Activation> { { active, WA_INACTIVE, tapped }, { tapped, WA_CLICKACTIVE, active } }));
}

TEST_F(UserTest, StylusStaysWithTheTappedWindowWithWrappingCoordinates)
{
  make_window({ 0, 0, 240, 320 });
  HWND window = make_window({ 100, 100, 200, 200 });
  user::inject_stylus(user::StylusAction::Down, 150, 150);
  // This point is outside the window. The move and the release still reach it because the tap
  // before them took the capture.
  user::inject_stylus(user::StylusAction::Move, 95, 90);
  user::inject_stylus(user::StylusAction::Up, 95, 90);
  std::vector<MSG> received;
  MSG msg {};
  // The filter runs from WM_MOUSEMOVE to WM_LBUTTONUP, which takes in all three stylus messages
  // and leaves others queued.
  while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE))
    received.push_back(msg);
  ASSERT_EQ(received.size(), 3u);
  for (const MSG& m : received)
    EXPECT_EQ(m.hwnd, window);
  // x is 95 - 100 = -5, or 0xFFFB in the low half; y is 90 - 100 = -10, or 0xFFF6 in the high
  // half.
  EXPECT_EQ(received[1].lParam, LPARAM(0xFFF6FFFB)) << "(-5, -10) in 16-bit halves";
  EXPECT_EQ(received[1].wParam, WPARAM(MK_LBUTTON));
  // At the release the button no longer counts as held, and the capture taken by the tap has
  // ended.
  EXPECT_EQ(received[2].wParam, WPARAM(0));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UserTest, DisabledWindowsGetNoTapsAndChildrenPassThemOn)
{
  HWND parent = make_window({ 0, 0, 100, 100 });
  HWND child = make_window({ 0, 0, 50, 50 }, WS_VISIBLE | WS_DISABLED, parent);
  user::inject_stylus(user::StylusAction::Down, 10, 10);
  user::inject_stylus(user::StylusAction::Up, 10, 10);
  // The first tap is still in the queue here. It must reach parent all the same, so its target is
  // fixed when it is injected, not when it is retrieved.
  EnableWindow(parent, FALSE);
  user::inject_stylus(user::StylusAction::Down, 10, 10);
  MSG msg {};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, parent);
  // The second tap found both windows disabled and left no message.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  (void)child;
}

TEST_F(UserTest, KeysGoToTheFocusElseTheActiveWindow)
{
  HWND window = make_window({ 0, 0, 100, 100 });
  HWND child = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, window);
  // Injected before the focus moves, so it belongs to window even though it is retrieved after
  // SetFocus(child).
  user::inject_key(VK_LEFT, true);
  SetFocus(child);
  EXPECT_EQ(logged_messages(child), (std::vector<UINT> { WM_SETFOCUS }));
  // There was no release in between, so this press counts as a repeat although another window
  // receives it.
  user::inject_key(VK_LEFT, true); // auto-repeat
  std::vector<MSG> received;
  MSG msg {};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    received.push_back(msg);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].hwnd, window);
  EXPECT_EQ(received[1].hwnd, child);
  EXPECT_EQ(received[1].message, UINT(WM_KEYDOWN));
  EXPECT_TRUE(received[1].lParam & (1 << 30)) << "repeat: the key was down before";
}

}
}
