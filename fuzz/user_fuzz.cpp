// Random sequences of window-system calls, some made from inside window
// procedures while the system is sending them messages (a window destroyed
// in its own WM_ACTIVATE, a move inside WM_PAINT, ...), with stale and
// made-up window handles and extreme rectangles. Nothing may crash, hang or
// leak, and when the program's windows are gone the shell's are still there.
#include "platform/device/device.h"
#include "platform/user/input.h"
#include "platform/win32.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// The run registers one window class under this name, and end_run later looks for windows of it to
// prove that none is left.
constexpr const WCHAR* FUZZ_CLASS = u"FuzzWindow";
// Bounds recursion: call_one sends a message, the procedure answers with another call_one, and at
// a depth of three the procedure stops making calls.
constexpr int MAX_NESTING = 3;
// Counts nested calls as well as those of the main loop, so one input does at most 96 calls
// however they are spread.
constexpr int MAX_CALLS = 96;
// Dispatching may post new messages, so a queue that keeps refilling itself must not hold one call
// for ever.
constexpr int MAX_DISPATCHED = 64;

// State shared by the main loop and the window procedure, which gets no argument of ours. While
// data is null the procedure makes no calls, as during end_run.
struct Run {
  FuzzedDataProvider* data { nullptr };
  std::vector<HWND> windows; // created, some since destroyed
  int nesting { 0 };
  int calls { 0 };
};

Run& run() // the input being run, for the window procedure
{
  // Lives from one input to the next, so end_run has to leave it empty.
  static Run current;
  return current;
}

int coordinate(FuzzedDataProvider& data)
{
  // Extremes that make sums such as x + width overflow, mixed with values around edges.
  static const int interesting[] = { INT_MIN, -65536, -10, -1, 0, 1, 5, 26, 100, 239, 240, 320, 65535, INT_MAX };
  if (data.ConsumeBool())
    return interesting[data.ConsumeIntegralInRange<size_t>(0, std::size(interesting) - 1)];
  return data.ConsumeIntegralInRange(-50, 350);
}

HWND pick_window(FuzzedDataProvider& data)
{
  const std::vector<HWND>& windows = run().windows;
  // Two to nine, eight draws in ten, take a handle from the list, which may be dead by now or null
  // from a failed creation. An exhausted provider gives 0, hence a null window.
  switch (data.ConsumeIntegralInRange(0, 9)) {
  case 0: return nullptr;
  case 1: return reinterpret_cast<HWND>(data.ConsumeIntegral<uintptr_t>());
  case 2: return FindWindowW(u"DesktopExplorerWindow", nullptr);
  default:
    return windows.empty() ? nullptr : windows[data.ConsumeIntegralInRange<size_t>(0, windows.size() - 1)];
  }
}

void create_window(FuzzedDataProvider& data)
{
  static const DWORD styles[] = { 0, WS_VISIBLE, WS_CHILD | WS_VISIBLE, WS_CHILD, WS_POPUP | WS_VISIBLE };
  DWORD style = styles[data.ConsumeIntegralInRange<size_t>(0, std::size(styles) - 1)];
  DWORD ex_style = data.ConsumeBool() ? WS_EX_TOPMOST : 0;
  bool default_place = data.ConsumeIntegralInRange(0, 3) == 0;
  // One window in four leaves x and width to the system. The y and height are still drawn, so they
  // can be odd values beside CW_USEDEFAULT.
  int x = default_place ? CW_USEDEFAULT : coordinate(data), y = coordinate(data);
  int width = default_place ? CW_USEDEFAULT : coordinate(data), height = coordinate(data);
  HWND window = CreateWindowExW(ex_style, FUZZ_CLASS, u"fuzz", style, x, y, width, height, pick_window(data), nullptr,
      nullptr, nullptr);
  // Messages sent during creation may already have created windows through nested calls, and those
  // come earlier in the list. A null from a failed creation is kept too.
  run().windows.push_back(window);
}

void paint_through_dc(FuzzedDataProvider& data)
{
  HWND window = pick_window(data);
  HDC dc = GetDC(window);
  // The four edges are independent, so the rectangle may be empty, inside out or far off the
  // window.
  RECT rect { coordinate(data), coordinate(data), coordinate(data), coordinate(data) };
  FillRect(dc, &rect, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window, dc);
}

void dispatch_some()
{
  MSG msg;
  // PeekMessageW returns at once on an empty queue, where GetMessageW would wait for ever.
  for (int i = 0; i < MAX_DISPATCHED && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void move_window(FuzzedDataProvider& data)
{
  static const HWND after[] = { HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST };
  HWND window = pick_window(data);
  if (data.ConsumeBool()) {
    MoveWindow(window, coordinate(data), coordinate(data), coordinate(data), coordinate(data), data.ConsumeBool());
    return;
  }
  // Half of the draws use a special position, the others a picked window, which may be stale or
  // the very window being moved.
  HWND insert_after = data.ConsumeBool() ? after[data.ConsumeIntegralInRange<size_t>(0, 3)] : pick_window(data);
  SetWindowPos(window, insert_after, coordinate(data), coordinate(data), coordinate(data), coordinate(data),
      data.ConsumeIntegral<uint16_t>());
}

void input(FuzzedDataProvider& data)
{
  static const user::StylusAction actions[] = { user::StylusAction::Down, user::StylusAction::Move,
    user::StylusAction::Up };
  switch (data.ConsumeIntegralInRange(0, 3)) {
  case 0:
    user::inject_stylus(actions[data.ConsumeIntegralInRange(0, 2)], data.ConsumeIntegralInRange(0, 300),
        data.ConsumeIntegralInRange(0, 400));
    break;
  // Key and direction are drawn apart, so a key may be released without a press, or stay down
  // until end_run releases it.
  case 1: user::inject_key(data.ConsumeIntegralInRange<UINT>(0, 255), data.ConsumeBool()); break;
  case 2: user::inject_char(data.ConsumeIntegral<WCHAR>()); break;
  default: user::activate_window(pick_window(data)); break;
  }
}

void call_one(FuzzedDataProvider& data)
{
  // Counted before anything is drawn, so a nested call uses up the same budget and the main loop
  // is sure to end.
  if (++run().calls > MAX_CALLS)
    return;
  // Drawn for each call, even where the case ignores it, as create_window does in picking its own
  // parent.
  HWND window = pick_window(data);
  switch (data.ConsumeIntegralInRange(0, 17)) {
  case 0: create_window(data); break;
  case 1: DestroyWindow(window); break;
  case 2: move_window(data); break;
  case 3: ShowWindow(window, data.ConsumeIntegralInRange(-1, 12)); break;
  case 4: {
    RECT rect { coordinate(data), coordinate(data), coordinate(data), coordinate(data) };
    if (data.ConsumeBool())
      InvalidateRect(window, data.ConsumeBool() ? &rect : nullptr, data.ConsumeBool());
    else
      ValidateRect(window, data.ConsumeBool() ? &rect : nullptr);
    break;
  }
  case 5: UpdateWindow(window); break;
  case 6: paint_through_dc(data); break;
  case 7:
    // Setting the lowest bit turns a real handle into a near miss, which a lookup has to tell from
    // the window itself.
    SetForegroundWindow(data.ConsumeBool() ? window : reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1));
    break;
  case 8: SetActiveWindow(window); break;
  case 9: SetFocus(window); break;
  case 10: data.ConsumeBool() ? (void)SetCapture(window) : (void)ReleaseCapture(); break;
  case 11:
    // SendMessageW runs the procedure before it returns, so this is a direct way to nest calls.
    // The last argument stays 0 because some messages take it as a pointer.
    SendMessageW(window, data.ConsumeIntegralInRange<UINT>(0, 0x120), data.ConsumeIntegral<WPARAM>(), 0);
    break;
  case 12: PostMessageW(window, data.ConsumeIntegralInRange<UINT>(0, 0x120), data.ConsumeIntegral<WPARAM>(), 0); break;
  case 13: dispatch_some(); break;
  case 14: input(data); break;
  case 15:
    if (data.ConsumeBool())
      SetTimer(window, data.ConsumeIntegralInRange<UINT_PTR>(0, 3), data.ConsumeIntegralInRange<UINT>(0, 100), nullptr);
    else
      KillTimer(window, data.ConsumeIntegralInRange<UINT_PTR>(0, 3));
    // Moves the device's clock on by up to 200 ms after either branch; with periods of at most 100
    // ms, timers can come due without real waiting.
    device::advance_time_to(device::now_ms() + data.ConsumeIntegralInRange(0, 200));
    break;
  case 16: EnableWindow(window, data.ConsumeBool()); break;
  default: {
    RECT rect;
    GetWindowRect(window, &rect);
    GetClientRect(window, &rect);
    WCHAR text[8];
    // The count never exceeds the eight characters of the buffer, and 0 and 1 try the cases with
    // no room for text.
    GetWindowTextW(window, text, data.ConsumeIntegralInRange(0, 8));
    SetWindowTextW(window, u"other");
    GetWindow(window, data.ConsumeIntegralInRange<UINT>(0, 6));
    GetParent(window);
    break;
  }
  }
}

// Every message may make calls of its own, a few levels deep.
LRESULT CALLBACK fuzz_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
  Run& current = run();
  // One message in four makes a call. Once the bytes run out the draw is 0 and the test passes
  // each time, so only the nesting and call limits stop the chain.
  if (current.data && current.nesting < MAX_NESTING && current.data->ConsumeIntegralInRange(0, 3) == 0) {
    ++current.nesting;
    call_one(*current.data);
    --current.nesting;
  }
  // The call above may have destroyed this very window, so BeginPaint can meet a dead handle. When
  // the draw fails, the default procedure handles the paint.
  if (message == WM_PAINT && current.data && current.data->ConsumeBool()) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void end_run()
{
  Run& current = run();
  // Must come first: the teardown sends messages, and a nested call could add to the list of
  // windows while the loop below walks it.
  current.data = nullptr;
  user::inject_stylus(user::StylusAction::Up, 0, 0);
  ReleaseCapture();
  for (HWND window : current.windows)
    DestroyWindow(window);
  user::destroy_process_windows(1); // and its timers and thread messages, as when a program ends
  MSG msg;
  // Needs no limit, unlike dispatch_some, since the procedure makes no calls of its own any more.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&msg);
  // Any key may still be down from the input; left so, it would change how the next input behaves.
  // The second loop drains what these releases queue.
  for (UINT key = 0; key < 256; ++key)
    user::inject_key(key, false);
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&msg);
  current.windows.clear();
  current.calls = 0;
  // The program's windows are gone and the shell's are there.
  for (const WCHAR* shell_class : { u"DesktopExplorerWindow", u"HHTaskBar", u"MS_SIPBUTTON" })
    if (!IsWindow(FindWindowW(shell_class, nullptr))) {
      std::fprintf(stderr, "a shell window is gone\n");
      __builtin_trap();
    }
  if (FindWindowW(FUZZ_CLASS, nullptr)) {
    std::fprintf(stderr, "a program window outlived its program\n");
    __builtin_trap();
  }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  device::DeviceConfig config;
  config.shell = true;
  config.folder = std::filesystem::temp_directory_path() / "vitrelo-fuzz-device";
  device::configure(config);
  // The same number that end_run passes to destroy_process_windows, so that the windows made here
  // count as that process's.
  user::set_current_process(1);
  WNDCLASSW window_class {};
  window_class.lpfnWndProc = fuzz_procedure;
  window_class.lpszClassName = FUZZ_CLASS;
  RegisterClassW(&window_class);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider data(bytes, size);
  // Points at a local, so end_run must clear it before this function returns.
  run().data = &data;
  while (data.remaining_bytes() > 0 && run().calls < MAX_CALLS)
    call_one(data);
  end_run();
  return 0;
}
