// Sending, posting, retrieving, translating and dispatching messages, the
// default window procedure and timers.
#include "platform/core/api_boundary.h"
#include "platform/device/device.h"
#include "platform/user/activation.h"
#include "platform/user/input.h"
#include "platform/user/input_state.h"
#include "platform/user/key_characters.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint.h"
#include "platform/user/retrieval.h"
#include "platform/user/text.h"
#include "platform/user/timers.h"
#include "platform/user/window_ops.h"
#include "platform/user/window_tree.h"

namespace user {
namespace {

// A window filter that names no window makes retrieval fail.
bool valid_filter_window(HWND window)
{
  // Null (any window) and -1 (messages without a window) are valid filters and skip the lookup, so
  // they set no error.
  return !window || window == reinterpret_cast<HWND>(intptr_t(-1)) || find_or_fail(window);
}

bool is_key_message(UINT message)
{
  // Key releases count too, so TranslateMessage answers TRUE for them although they yield no
  // character.
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

Modifier held_modifiers()
{
  Modifier modifiers = Modifier::None;
  // A held key sets the top bit of the SHORT, which makes it negative.
  if (key_state(VK_SHIFT) < 0)
    modifiers = modifiers | Modifier::Shift;
  if (key_state(VK_CONTROL) < 0)
    modifiers = modifiers | Modifier::Control;
  return modifiers;
}

LRESULT default_text_message(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_SETTEXT:
    window.title = text::view(reinterpret_cast<LPCWSTR>(lParam));
    return TRUE;
  case WM_GETTEXT:
    // wParam is the size of the caller's buffer and limits the copy.
    return text::copy_terminated(window.title, reinterpret_cast<LPWSTR>(lParam), int(wParam));
  default:
    // Reached for WM_GETTEXTLENGTH: the length without the terminator.
    return LRESULT(window.title.size());
  }
}

}
}

using namespace user;

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
try {
  Window* window = find_or_fail(hWnd);
  if (!window)
    return 0;
  // The procedure may destroy its own window, so everything needed from the record is read before
  // the call and nothing after it.
  WNDPROC procedure = window->procedure;
  if (!procedure)
    return 0;
  // The window's own process handles it, as a message sent to another
  // process's window runs there: what its procedure makes is that process's.
  AsProcess as_owner(window->process);
  return procedure(hWnd, Msg, wParam, lParam);
} catch (...) {
  // An exception out of a window procedure stops here and does not unwind into the sender, which
  // gets 0.
  return platform::api_failure<LRESULT>(0);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
try {
  // A null window is accepted and queues a message that belongs to no window.
  if (hWnd && !find_or_fail(hWnd))
    return FALSE;
  // Time and stylus position are those of the posting, not of the later retrieval.
  queue().push(QueueKind::Posted, MSG { hWnd, Msg, wParam, lParam, device::tick_count(), stylus_point() });
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

void PostQuitMessage(int nExitCode)
try {
  queue().post_quit(nExitCode);
} catch (...) {
  platform::api_failure();
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
try {
  // FALSE stands for a bad argument as well as for no matching message; callers cannot tell them
  // apart by the result.
  if (!lpMsg || !valid_filter_window(hWnd))
    return FALSE;
  MessageFilter filter { hWnd, wMsgFilterMin, wMsgFilterMax };
  return retrieve(lpMsg, filter, (wRemoveMsg & PM_REMOVE) ? Removal::Remove : Removal::Keep);
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

// Waits on the device when nothing is there: until input arrives or the next
// timer that the filter accepts falls due.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
try {
  // -1 is nonzero, so a loop that tests the result only for nonzero carries on after this failure.
  if (!lpMsg || !valid_filter_window(hWnd))
    return -1;
  MessageFilter filter { hWnd, wMsgFilterMin, wMsgFilterMax };
  // Waking up does not mean that a message passes the filter, so retrieval is tried again after
  // each wait, and the deadline is worked out anew each time.
  while (!retrieve(lpMsg, filter, Removal::Remove)) {
    if (device::wait_for_input(timers().next_deadline(filter)) == device::WaitResult::Exhausted) {
      // The run has ended: the loop ends as on a quit request.
      *lpMsg = MSG { nullptr, WM_QUIT, 0, 0, device::tick_count(), stylus_point() };
      return FALSE;
    }
  }
  // WM_QUIT is still copied to the caller, whose exit code is in wParam, but the result is FALSE.
  return lpMsg->message != WM_QUIT;
} catch (...) {
  return platform::api_failure<BOOL>(-1);
}

BOOL TranslateMessage(const MSG* lpMsg)
try {
  if (!lpMsg || !is_key_message(lpMsg->message))
    return FALSE;
  bool key_down = lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN;
  // A key without a character gives 0 and posts nothing, yet the result is still TRUE.
  if (WCHAR ch = key_down ? character_for_key(UINT(lpMsg->wParam), held_modifiers()) : 0) {
    UINT message = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Posted rather than sent, so the character arrives through a later retrieval, after the key
    // message itself can be dispatched. It carries the key's own lParam.
    PostMessageW(lpMsg->hwnd, message, WPARAM(ch), lpMsg->lParam);
  }
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

LRESULT DispatchMessageW(const MSG* lpMsg)
try {
  if (!lpMsg)
    return 0;
  // lParam holds the timer's callback, which is called in place of the window procedure. This
  // comes before the window check because a timer may have no window.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, UINT_PTR(lpMsg->wParam), lpMsg->time);
    return 0;
  }
  // A message without a window has no procedure to go to and is dropped.
  if (!lpMsg->hwnd)
    return 0;
  return SendMessageW(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
} catch (...) {
  return platform::api_failure<LRESULT>(0);
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
try {
  Window* window = tree().find(hWnd);
  if (!window)
    return 0;
  switch (Msg) {
  case WM_CLOSE: // in the procedure of the window's own process
    // WM_CLOSE can arrive while the window is being destroyed; the flag keeps the destruction from
    // starting a second time.
    if (!window->destroying)
      destroy_window(hWnd);
    return 0;
  case WM_ACTIVATE:
    // May call set_focus, and so send further messages, before this returns.
    default_activation(hWnd, wParam);
    return 0;
  case WM_ERASEBKGND:
    // wParam carries the device context to erase, and the result becomes the answer to the
    // message.
    return erase_with_class_brush(hWnd, reinterpret_cast<HDC>(wParam));
  case WM_PAINT: {
    // Validates, so that a window that does not paint is not asked again.
    PAINTSTRUCT paint;
    BeginPaint(hWnd, &paint);
    EndPaint(hWnd, &paint);
    return 0;
  }
  case WM_SETTEXT:
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH:
    return default_text_message(*window, Msg, wParam, lParam);
  default:
    return 0;
  }
} catch (...) {
  return platform::api_failure<LRESULT>(0);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
try {
  // A null window is allowed and makes a timer without one; any other handle must exist. 0 reports
  // failure.
  if (hWnd && !find_or_fail(hWnd))
    return 0;
  return timers().set(hWnd, nIDEvent, uElapse, lpTimerFunc);
} catch (...) {
  return platform::api_failure<UINT_PTR>(0);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
try {
  // Unlike in SetTimer, the window is not looked up first; the timer list alone decides the
  // result.
  return timers().kill(hWnd, uIDEvent);
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
