// Classes, creation and destruction, lookups, and refusal of stale handles.
#include "user_fixture.h"

#include "platform/user/window_record.h"
#include "platform/win32/gdi.h"

#include <climits>
#include <functional>
#include <memory>

namespace usertest {
namespace {

// Creates, finds, reorders and destroys windows and checks return values, error codes and the
// exact messages each step sends. Tests that need special behaviour register a class with their
// own procedure, such as this one, which logs each message and answers WM_CREATE with -1 so that
// creation fails. Results from inside a procedure come back through the shared message log or
// through global variables, which a test sets to a known value before the step it checks. Tests
// that act as another process switch the current process number and put it back to 0.
LRESULT CALLBACK refusing_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  message_log().push_back({ hwnd, message, wparam, lparam });
  return message == WM_CREATE ? -1 : DefWindowProcW(hwnd, message, wparam, lparam);
}

// Registers a class with no extra bytes and no background brush. Returns the class atom, or 0 when
// the name is taken, and leaves checking to the caller.
ATOM register_class(const WCHAR* name, WNDPROC procedure)
{
  WNDCLASSW window_class {};
  window_class.lpfnWndProc = procedure;
  window_class.lpszClassName = name;
  return RegisterClassW(&window_class);
}

TEST_F(UserTest, ClassNamesAreUniqueIgnoringCase)
{
  // Clears the error left by earlier calls, so that the code read below comes from the refused
  // registration.
  SetLastError(0);
  EXPECT_EQ(register_class(u"testwindow", logging_procedure), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  ATOM atom = register_class(u"Other", logging_procedure);
  ASSERT_NE(atom, 0);
  // MAKEINTRESOURCEW carries the atom's number in the pointer argument, where a class name would
  // otherwise go.
  HWND window = CreateWindowExW(0, MAKEINTRESOURCEW(atom), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr) << "a class may be named by its atom";
  EXPECT_FALSE(UnregisterClassW(u"OTHER", nullptr)) << "its window still exists";
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(u"OTHER", nullptr));
  EXPECT_EQ(CreateWindowExW(0, u"Other", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(UserTest, DefaultPlacementLiesBelowTheTaskBar)
{
  // Created directly and not with make_window, which would clear the log that this test compares
  // at the end.
  HWND window = CreateWindowExW(0, TEST_CLASS, u"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
      CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  RECT rect {};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  // The default place starts 26 pixels down and fills the rest of the 240 x 320 screen.
  EXPECT_EQ(rect.top, 26);
  EXPECT_EQ(rect.right, 240);
  EXPECT_EQ(rect.bottom, 320);
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_TRUE(IsWindowVisible(window));
  // These messages are sent during creation itself, without a message loop. WM_PAINT is missing
  // because it waits in the queue until someone retrieves it.
  EXPECT_EQ(logged_messages(window),
      (std::vector<UINT> { WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS }));
}

// A default size below a given top reaches down to the bottom of the screen,
// however far above or below the screen that top is.
TEST_F(UserTest, DefaultSizeBelowAnyTopIsDefined)
{
  // The height is what remains down to 320, or zero when the top is already at or below that: top
  // 100 gives bottom 320, top 400 gives bottom 400. For INT_MIN the height itself does not fit in
  // a 32-bit int, yet the bottom must still be 320.
  const struct {
    int top;
    LONG bottom;
  } cases[] = { { 100, 320 }, { 400, 400 }, { INT_MIN, 320 }, { INT_MAX, INT_MAX } };
  for (const auto& c : cases) {
    HWND window = CreateWindowExW(0, TEST_CLASS, u"", 0, 0, c.top, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
        nullptr, nullptr);
    RECT rect {};
    ASSERT_TRUE(GetWindowRect(window, &rect)) << c.top;
    EXPECT_EQ(rect.top, c.top);
    EXPECT_EQ(rect.bottom, c.bottom) << c.top;
    EXPECT_EQ(rect.right, 240);
    DestroyWindow(window);
  }
}

TEST_F(UserTest, CreationRefusedByTheProcedureDestroysTheWindow)
{
  register_class(u"Refusing", refusing_procedure);
  HWND window = CreateWindowExW(0, u"Refusing", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(window, nullptr);
  ASSERT_FALSE(message_log().empty());
  // CreateWindowExW returned null, so the handle of the window that briefly existed can only be
  // taken from the log.
  HWND attempted = message_log().front().hwnd;
  EXPECT_EQ(logged_messages(attempted), (std::vector<UINT> { WM_CREATE, WM_DESTROY, WM_NCDESTROY }));
  EXPECT_FALSE(IsWindow(attempted));
}

TEST_F(UserTest, DestroyTakesChildrenAndOwnedWindowsAlong)
{
  HWND parent = make_window({ 0, 0, 100, 100 });
  HWND child = make_window({ 0, 0, 10, 10 }, WS_VISIBLE, parent);
  // With WS_POPUP the parent argument names an owner, and the window stays top-level. make_window
  // would add WS_CHILD, so the window is created directly and settled by hand.
  HWND owned = CreateWindowExW(0, TEST_CLASS, u"", WS_POPUP, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  settle();
  EXPECT_TRUE(DestroyWindow(parent));
  for (HWND window : { parent, child, owned })
    EXPECT_FALSE(IsWindow(window));
  std::vector<std::pair<HWND, UINT>> destroys;
  for (const Logged& entry : message_log()) {
    if (entry.message == WM_DESTROY)
      destroys.push_back({ entry.hwnd, entry.message });
  }
  // The owned window goes first, before its owner hears of its own destruction; the child follows
  // its parent.
  EXPECT_EQ(destroys, (std::vector<std::pair<HWND, UINT>> { { owned, WM_DESTROY }, { parent, WM_DESTROY },
                          { child, WM_DESTROY } }));
}

// Children stay in creation order: the first one created is the first in
// the z-order, so it wins where siblings overlap.
TEST_F(UserTest, ChildrenKeepTheirCreationOrder)
{
  HWND parent = make_window({ 0, 0, 100, 100 });
  HWND first = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, parent);
  HWND second = make_window({ 20, 20, 70, 70 }, WS_VISIBLE, parent);
  HWND third = make_window({ 40, 40, 90, 90 }, WS_VISIBLE, parent);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), third);
  EXPECT_EQ(GetWindow(first, GW_HWNDLAST), third);
  // The point (30, 30) lies in `first` and `second`, and (60, 60) in `second` and `third`; each
  // time the sibling created earlier is found.
  EXPECT_EQ(user::tree().window_at(30, 30), first);
  EXPECT_EQ(user::tree().window_at(60, 60), second);
  // Made without a parent, so it joins the top-level windows, where the order is the reverse of
  // that among children.
  HWND popup = make_window({ 0, 0, 10, 10 });
  EXPECT_EQ(GetWindow(parent, GW_HWNDFIRST), popup) << "a new top-level window goes on top";
}

// Every window of the tree hears WM_DESTROY while all of it still exists,
// parents first; WM_NCDESTROY goes from the bottom up.
TEST_F(UserTest, DestructionGoesDownThenBackUp)
{
  HWND parent = make_window({ 0, 0, 100, 100 });
  HWND first = make_window({ 0, 0, 50, 50 }, WS_VISIBLE, parent);
  HWND grandchild = make_window({ 0, 0, 10, 10 }, WS_VISIBLE, first);
  HWND second = make_window({ 60, 0, 90, 50 }, WS_VISIBLE, parent);
  DestroyWindow(parent);
  std::vector<std::pair<HWND, UINT>> ends;
  for (const Logged& entry : message_log()) {
    if (entry.message == WM_DESTROY || entry.message == WM_NCDESTROY)
      ends.push_back({ entry.hwnd, entry.message });
  }
  // Both passes finish one branch before the next sibling: `first` and its grandchild come before
  // `second` on the way down and on the way back up.
  EXPECT_EQ(ends,
      (std::vector<std::pair<HWND, UINT>> { { parent, WM_DESTROY }, { first, WM_DESTROY }, { grandchild, WM_DESTROY },
          { second, WM_DESTROY }, { grandchild, WM_NCDESTROY }, { first, WM_NCDESTROY }, { second, WM_NCDESTROY },
          { parent, WM_NCDESTROY } }));
}

// A null class name or title places no condition on that part.
struct FindCase {
  const WCHAR* class_name;
  const WCHAR* title;
  int expected; // index into the windows below, -1 for none
};

TEST_F(UserTest, FindWindowMatchesClassAndTitleIgnoringCase)
{
  register_class(u"VITRELO", logging_procedure);
  // A new top-level window goes on top, so the last one here is the topmost. That is why a search
  // by the class "VITRELO" alone finds index 1 and not 0. None of them is visible, and they are
  // found all the same.
  HWND windows[] = {
    CreateWindowExW(0, u"VITRELO", u"Other", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
    CreateWindowExW(0, u"VITRELO", u"Vitrelo", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
    CreateWindowExW(0, TEST_CLASS, u"Vitrelo", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
  };
  // In the last row the class matches window 2 and the title matches window 0, but no single
  // window has both, so nothing is found.
  const FindCase cases[] = {
    { u"vitrelo", u"VITRELO", 1 },   // both must match
    { u"VITRELO", nullptr, 1 },      // the topmost of its class
    { nullptr, u"vitrelo", 2 },      // the topmost with that title
    { u"VITRELO", u"Missing", -1 },
    { u"NoSuchClass", nullptr, -1 },
    { TEST_CLASS, u"Other", -1 },
  };
  for (const FindCase& c : cases) {
    HWND expected = c.expected < 0 ? nullptr : windows[c.expected];
    EXPECT_EQ(FindWindowW(c.class_name, c.title), expected) << c.expected;
  }
}

TEST_F(UserTest, StaleAndForeignHandlesAreRefusedWithoutEffect)
{
  HWND survivor = make_window({ 0, 0, 100, 100 });
  HWND stale = make_window({ 0, 0, 50, 50 });
  DestroyWindow(stale);
  // A handle packed with the bitmap kind, to show that window calls refuse handles of other
  // objects and not just destroyed windows.
  HWND foreign = platform::handle_cast<HWND>(platform::HandleBits::pack(platform::HandleKind::Bitmap, 0, 1));
  RECT rect {};
  POINT point {};
  PAINTSTRUCT paint {};
  // Each entry turns its call into "did it have an effect", so that one loop can expect false from
  // all of them. SetFocus returns the previous focus, which may be null even on success, so that
  // entry also asks whether the focus arrived.
  const std::function<bool(HWND)> calls[] = {
    [](HWND w) { return IsWindow(w); },
    [](HWND w) { return DestroyWindow(w); },
    [](HWND w) { return ShowWindow(w, SW_HIDE); },
    [](HWND w) { return MoveWindow(w, 1, 1, 1, 1, TRUE); },
    [](HWND w) { return SetWindowPos(w, HWND_TOP, 0, 0, 1, 1, 0); },
    [](HWND w) { return SendMessageW(w, WM_CLOSE, 0, 0) != 0; },
    [](HWND w) { return PostMessageW(w, WM_USER, 0, 0); },
    [&](HWND w) { return GetWindowRect(w, &rect); },
    [&](HWND w) { return ClientToScreen(w, &point); },
    [](HWND w) { return SetWindowLongW(w, GWL_STYLE, 0) != 0; },
    [](HWND w) { return InvalidateRect(w, nullptr, TRUE); },
    [](HWND w) { return SetForegroundWindow(w); },
    [](HWND w) { return SetFocus(w) != nullptr || GetFocus() == w; },
    [](HWND w) { return SetTimer(w, 1, 10, nullptr) != 0; },
    [](HWND w) { return GetDC(w) != nullptr; },
    [&](HWND w) { return BeginPaint(w, &paint) != nullptr; },
  };
  // Destroying `stale` logged messages of its own. They are cleared here so that the empty log
  // below proves the refused calls sent nothing.
  settle();
  for (HWND bad : { stale, foreign }) {
    for (size_t i = 0; i < std::size(calls); ++i)
      EXPECT_FALSE(calls[i](bad)) << "call " << i;
  }
  EXPECT_TRUE(message_log().empty());
  // The refused calls must not fall back on another window either: the survivor stays active,
  // keeps its style and gets no message.
  EXPECT_EQ(GetActiveWindow(), survivor);
  EXPECT_EQ(GetWindowLongW(survivor, GWL_STYLE), LONG(WS_VISIBLE));
  MSG msg {};
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(UserTest, WindowLongsReachStylesUserDataAndExtraBytes)
{
  HWND window = make_window({ 0, 0, 10, 10 });
  // SetWindowLongW returns the previous value, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongW(window, GWL_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongW(window, GWL_USERDATA), 42);
  EXPECT_EQ(SetWindowLongW(window, 4, -7), 0);
  EXPECT_EQ(GetWindowLongW(window, 4), -7);
  // A value at offset 6 would take bytes 6 to 9 and run past the end, although the offset itself
  // is below 8. Offset 4 takes bytes 4 to 7 and just fits.
  EXPECT_EQ(GetWindowLongW(window, 6), 0) << "past the class's 8 extra bytes";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), LONG_PTR(logging_procedure));
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE), 0);
  // EnableWindow returns whether the window was disabled before the call, not whether it
  // succeeded: FALSE here, TRUE when it is enabled again.
  EXPECT_FALSE(EnableWindow(window, FALSE));
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), LONG(WS_VISIBLE | WS_DISABLED));
  EXPECT_TRUE(EnableWindow(window, TRUE));
}

TEST_F(UserTest, WindowTextGoesThroughTheProcedure)
{
  HWND window = make_window({ 0, 0, 10, 10 }, WS_VISIBLE, nullptr, u"Vitrelo");
  // Four characters hold three of the title and the terminator, so "Vitrelo" is cut to "Vit" and
  // the returned length of 3 leaves the terminator out.
  WCHAR buffer[4] = {};
  EXPECT_EQ(GetWindowTextW(window, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"Vit");
  EXPECT_TRUE(SetWindowTextW(window, u"Other"));
  EXPECT_EQ(GetWindowTextLengthW(window), 5);
  EXPECT_EQ(logged_messages(window), (std::vector<UINT> { WM_GETTEXT, WM_SETTEXT, WM_GETTEXTLENGTH }));
}

// A window's record is there at its first message and goes with it, whether
// it is destroyed, fails to come up or goes with its process.
struct CountedRecord : user::WindowRecord {
  // Construction and destruction keep `live` equal to the number of existing records, so 0 at the
  // end of a case means that none was leaked.
  CountedRecord() { ++live; }
  ~CountedRecord() override { --live; }
  static inline int live = 0;
};

// Written by recorded_procedure during WM_CREATE; the test sets it to false before each creation
// so that an old result cannot pass.
bool record_seen_at_create = false;

LRESULT CALLBACK recorded_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  if (message == WM_CREATE) {
    record_seen_at_create = user::record_of<CountedRecord>(hwnd) != nullptr;
    // The last argument of CreateWindowExW arrives here as lpCreateParams. Any non-null pointer
    // makes the procedure refuse the window, so one class serves both outcomes.
    if (reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams)
      return -1;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST_F(UserTest, AWindowsRecordLivesAsLongAsTheWindow)
{
  WNDCLASSW window_class {};
  window_class.lpfnWndProc = recorded_procedure;
  window_class.lpszClassName = u"Recorded";
  // The class is registered with a factory, which supplies a separate CountedRecord for each of
  // its windows.
  ASSERT_NE(user::register_class_with_record(window_class, user::make_record<CountedRecord>), 0);
  const struct {
    const char* way;
    std::function<void(HWND)> end;
  } ways[] = {
    { "destroyed", [](HWND window) { DestroyWindow(window); } },
    { "with its parent", [](HWND window) { DestroyWindow(GetParent(window)); } },
    { "with its process", [](HWND) { user::destroy_process_windows(1); } },
  };
  for (const auto& way : ways) {
    user::set_current_process(1);
    HWND parent = make_window({ 0, 0, 100, 100 });
    record_seen_at_create = false;
    HWND window = CreateWindowExW(0, u"Recorded", u"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << way.way;
    EXPECT_TRUE(record_seen_at_create) << way.way;
    EXPECT_EQ(CountedRecord::live, 1) << way.way;
    // Process 1 must still be current here, because DestroyWindow refuses a window that another
    // process made.
    way.end(window);
    user::set_current_process(0);
    EXPECT_FALSE(IsWindow(window)) << way.way;
    EXPECT_EQ(CountedRecord::live, 0) << way.way;
    EXPECT_EQ(user::record_of<CountedRecord>(window), nullptr) << way.way;
    // The first way destroys only the child, so its parent is still there and is removed here
    // before the next round.
    user::destroy_process_windows(1);
  }
  // Only the address matters, as a non-null creation parameter; the number is not read.
  int refuse = 1;
  EXPECT_EQ(CreateWindowExW(0, u"Recorded", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, &refuse), nullptr);
  EXPECT_EQ(CountedRecord::live, 0) << "a window refused by its procedure";
  HWND other = make_window({ 0, 0, 10, 10 });
  EXPECT_EQ(user::record_of<CountedRecord>(other), nullptr) << "a class without records";
}

TEST_F(UserTest, AProcessEndTakesItsWindowsAndItsQueue)
{
  HWND shell = make_window({ 0, 0, 240, 320 });
  user::set_current_process(1);
  HWND main = make_window({ 0, 0, 240, 320 });
  HWND popup = make_window({ 0, 0, 10, 10 });
  user::set_current_process(0);
  // The popup was created later and lies above `main`, yet `main` counts as the main window of its
  // process.
  EXPECT_EQ(user::main_window_of(1), main);
  EXPECT_EQ(user::main_window_of(0), shell);
  // Both are queued after process 0 has become current again, and both are still expected to be
  // gone once the windows of process 1 are destroyed.
  PostQuitMessage(0);
  PostMessageW(nullptr, WM_USER, 0, 0);
  user::destroy_process_windows(1);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_TRUE(IsWindow(shell));
  EXPECT_EQ(GetActiveWindow(), shell);
  EXPECT_EQ(user::main_window_of(1), nullptr);
  MSG msg {};
  // The handle value -1 as a filter asks for messages that were posted to no window.
  EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(intptr_t(-1)), 0, 0, PM_REMOVE))
      << "its quit request and thread messages went too";
}

// Topmost windows stay above the others whatever SetWindowPos is asked: a
// window put under another takes its topmost status, and a topmost window
// sent to the bottom loses it.
TEST_F(UserTest, ZOrderKeepsTopmostWindowsFirst)
{
  // Created directly, because make_window passes no extended style.
  HWND bar = CreateWindowExW(WS_EX_TOPMOST, TEST_CLASS, u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
      nullptr);
  HWND plain = make_window({ 0, 0, 10, 10 });
  HWND other = make_window({ 0, 0, 10, 10 });
  auto order = [] { return user::tree().top_level(); };
  auto topmost = [](HWND w) { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  ASSERT_EQ(order().front(), bar);

  // The flags leave place, size and activation alone, so the zeros are ignored and only the
  // z-order changes. `plain` was at the bottom; it moves up behind `bar` and becomes topmost with
  // it.
  SetWindowPos(plain, bar, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(topmost(plain));
  EXPECT_EQ(order(), (std::vector<HWND> { bar, plain, other }));

  // `other` is not topmost, so going behind it costs `bar` that status. `plain` keeps its own and
  // therefore now leads the order.
  SetWindowPos(bar, other, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(topmost(bar));
  EXPECT_EQ(order(), (std::vector<HWND> { plain, other, bar }));

  SetWindowPos(plain, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(topmost(plain));
  EXPECT_EQ(order(), (std::vector<HWND> { other, bar, plain }));
}

// Carries the result of the creation attempt out of the window procedure to the test.
HWND& created_while_dying()
{
  static HWND window = nullptr;
  return window;
}

LRESULT CALLBACK parenting_while_dying(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  // WM_NCDESTROY comes at the very end of destruction, after the children have been dealt with, so
  // a child accepted now would not be destroyed with its parent.
  if (message == WM_NCDESTROY)
    created_while_dying() = CreateWindowExW(0, TEST_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, hwnd, nullptr,
        nullptr, nullptr);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A window being destroyed takes no new child: it would outlive its parent.
TEST_F(UserTest, NoChildIsBornToADyingWindow)
{
  register_class(u"Dying", parenting_while_dying);
  HWND parent = CreateWindowExW(0, u"Dying", u"", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  // A non-null marker. If the procedure never tried to create the child, the marker would remain
  // and the check for null would fail.
  created_while_dying() = HWND(1);
  DestroyWindow(parent);
  EXPECT_EQ(created_while_dying(), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

// Only the process that made a window may destroy it; WM_CLOSE, which the
// owner's procedure handles, still closes it.
TEST_F(UserTest, AnotherProcessCannotDestroyAWindowButMayCloseIt)
{
  HWND window = make_window({ 0, 0, 10, 10 });
  user::set_current_process(7);
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(window));
  // SendMessageW runs the window's procedure directly, and DefWindowProcW answers WM_CLOSE by
  // destroying the window. This works although process 7 is still current, so the procedure acts
  // for the window's owner and not for the sender.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  user::set_current_process(0);
}

}
}
