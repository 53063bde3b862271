// Activation, focus, capture and the key state.
#include "platform/core/api_boundary.h"
#include "platform/user/activation.h"
#include "platform/user/foreign_windows.h"
#include "platform/user/input_state.h"
#include "platform/user/window_tree.h"

namespace user {
namespace {

// The platform lets callers pass a window's handle with its lowest bit set
// (which also brings the window's owned windows forward); handles never
// have that bit, so clearing it gives the window.
HWND without_low_bit(HWND window)
{
  return reinterpret_cast<HWND>(uintptr_t(window) & ~uintptr_t(1));
}

// The window losing the capture hears of it once the new holder has it.
void move_capture(HWND window)
{
  HWND previous = capture_window();
  set_capture_window(window);
  if (previous && previous != window)
    SendMessageW(previous, WM_CAPTURECHANGED, 0, LPARAM(window));
}

HWND top_level_or_fail(HWND window)
{
  HWND top = tree().top_level_of(window);
  if (!top)
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return top;
}

}
}

using namespace user;

BOOL SetForegroundWindow(HWND hWnd)
try {
  if (is_foreign_window(without_low_bit(hWnd)))
    return activate_foreign_window(without_low_bit(hWnd));
  HWND top = top_level_or_fail(without_low_bit(hWnd));
  if (!top)
    return FALSE;
  activate(top, WA_ACTIVE);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

HWND GetForegroundWindow() { return active_window(); }

HWND SetActiveWindow(HWND hWnd)
try {
  HWND top = top_level_or_fail(hWnd);
  if (!top)
    return nullptr;
  HWND previous = active_window();
  activate(top, WA_ACTIVE);
  return previous;
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

HWND GetActiveWindow() { return active_window(); }

HWND SetFocus(HWND hWnd)
try {
  return set_focus(hWnd);
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

HWND GetFocus() { return focus_window(); }

HWND SetCapture(HWND hWnd)
try {
  HWND previous = capture_window();
  if (tree().find(hWnd))
    move_capture(hWnd);
  return previous;
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

BOOL ReleaseCapture()
try {
  move_capture(nullptr);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

HWND GetCapture() { return capture_window(); }

SHORT GetKeyState(int nVirtKey) { return key_state(nVirtKey); }

SHORT GetAsyncKeyState(int vKey) { return async_key_state(vKey); }
