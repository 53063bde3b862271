// A window's fields: styles, procedure, identifiers, extra bytes, text and
// the enabled state.
#include "platform/core/api_boundary.h"
#include "platform/user/activation.h"
#include "platform/user/input_state.h"
#include "platform/user/window_tree.h"
#include "platform/win32/commctrl.h"

#include <cstring>

namespace user {
namespace {

// Chooses how much an access to the extra bytes covers: sizeof(LONG) for the Long functions,
// sizeof(LONG_PTR) for the Ptr ones. The named fields do not depend on it.
enum class Width { Long, Pointer };

// Gives the address of `size` bytes at byte offset `index`, or null with ERROR_INVALID_INDEX. The
// whole value has to fit: with 8 extra bytes a 4-byte access is good at 4 but not at 6, since 6 +
// 4 is past 8.
uint8_t* extra_bytes(Window& window, int index, size_t size)
{
  // The sign is tested first because a negative index wraps as a size_t: -4 plus a size of 4 gives
  // 0 and would pass the second test.
  if (index < 0 || size_t(index) + size > window.extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  return window.extra.data() + index;
}

// Fields that hold a pointer do not fit the 32-bit functions on this host.
Window* find_for_long(HWND handle, int index)
{
  Window* window = find_or_fail(handle);
  // GWLP_ID and GWLP_USERDATA are let through: a Long read gives their low 32 bits, and a Long
  // write arrives widened with its sign.
  if (window && (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT)) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  return window;
}

// The named indexes are negative; whatever the switch does not know is taken as an offset into the
// extra bytes. A result of 0 may be a stored 0 or a failure, which the last error tells apart.
LONG_PTR read_field(Window& window, int index, Width width)
{
  switch (index) {
  case GWLP_WNDPROC:
    return LONG_PTR(window.procedure);
  case GWLP_HINSTANCE:
    return LONG_PTR(window.instance);
  case GWLP_HWNDPARENT:
    return LONG_PTR(window.is_child() ? window.parent : window.owner);
  case GWLP_ID:
    return window.id;
  case GWL_STYLE:
    // Going through LONG extends the sign, so a style with WS_POPUP (0x80000000) comes back
    // negative, the same number that a LONG caller sees.
    return LONG_PTR(LONG(window.style));
  case GWL_EXSTYLE:
    return LONG_PTR(LONG(window.ex_style));
  case GWLP_USERDATA:
    return window.user_data;
  default:
    break;
  }
  size_t size = width == Width::Long ? sizeof(LONG) : sizeof(LONG_PTR);
  uint8_t* bytes = extra_bytes(window, index, size);
  if (!bytes)
    return 0;
  if (width == Width::Long) {
    // Copied byte by byte, since the offset need not be aligned for the type.
    LONG value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  LONG_PTR value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The range must have been checked for the same width before, as write_field does with
// extra_bytes. For Width::Long the low 32 bits are kept and the bytes after them stay as they are.
void write_extra(uint8_t* bytes, LONG_PTR value, Width width)
{
  if (width == Width::Long) {
    LONG narrow = LONG(value);
    std::memcpy(bytes, &narrow, sizeof narrow);
  } else {
    std::memcpy(bytes, &value, sizeof value);
  }
}

// Visibility and the topmost band feed the visible regions.
void write_style(DWORD* field, LONG_PTR value)
{
  *field = DWORD(value);
  tree().touch();
}

// Reads the old value through read_field before it stores the new one. With a bad index nothing is
// written and the result is 0.
LONG_PTR write_field(Window& window, int index, LONG_PTR value, Width width)
{
  LONG_PTR previous = read_field(window, index, width);
  switch (index) {
  case GWLP_WNDPROC:
    window.procedure = reinterpret_cast<WNDPROC>(value);
    break;
  case GWLP_HINSTANCE:
    window.instance = reinterpret_cast<HINSTANCE>(value);
    break;
  case GWLP_HWNDPARENT:
    // An owner is a top-level window, so a control's handle given here is replaced by the
    // top-level window it sits in. For a child the call stores nothing and just returns its
    // parent.
    if (!window.is_child())
      window.owner = tree().top_level_of(reinterpret_cast<HWND>(value));
    break;
  case GWLP_ID:
    window.id = value;
    break;
  case GWL_STYLE:
    write_style(&window.style, value);
    break;
  case GWL_EXSTYLE:
    write_style(&window.ex_style, value);
    break;
  case GWLP_USERDATA:
    window.user_data = value;
    break;
  default:
    if (uint8_t* bytes = extra_bytes(window, index, width == Width::Long ? sizeof(LONG) : sizeof(LONG_PTR)))
      write_extra(bytes, value, width);
    break;
  }
  return previous;
}

}
}

using namespace user;

LONG GetWindowLongW(HWND hWnd, int nIndex)
try {
  Window* window = find_for_long(hWnd, nIndex);
  return window ? LONG(read_field(*window, nIndex, Width::Long)) : 0;
} catch (...) {
  return platform::api_failure<LONG>(0);
}

// A new style is told to the window, so that a control drawn by its style
// draws itself again.
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
try {
  Window* window = find_for_long(hWnd, nIndex);
  if (!window)
    return 0;
  LONG previous = LONG(write_field(*window, nIndex, dwNewLong, Width::Long));
  // The field is already written when the message goes out, so a handler that reads the style gets
  // the new one. Setting the same style again sends nothing.
  if ((nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) && previous != dwNewLong) {
    STYLESTRUCT change { DWORD(previous), DWORD(dwNewLong) };
    // The handler may destroy the window, so `window` must not be used after this call.
    SendMessageW(hWnd, WM_STYLECHANGED, WPARAM(nIndex), LPARAM(&change));
  }
  return previous;
} catch (...) {
  return platform::api_failure<LONG>(0);
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex)
try {
  Window* window = find_or_fail(hWnd);
  return window ? read_field(*window, nIndex, Width::Pointer) : 0;
} catch (...) {
  return platform::api_failure<LONG_PTR>(0);
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
try {
  Window* window = find_or_fail(hWnd);
  return window ? write_field(*window, nIndex, dwNewLong, Width::Pointer) : 0;
} catch (...) {
  return platform::api_failure<LONG_PTR>(0);
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
try {
  // A missing buffer or a count of 0 or less ends here, before any message is sent.
  if (!find_or_fail(hWnd) || !lpString || nMaxCount <= 0)
    return 0;
  // The text is asked of the window's procedure, so a control can answer with something other than
  // its title.
  return int(SendMessageW(hWnd, WM_GETTEXT, WPARAM(nMaxCount), LPARAM(lpString)));
} catch (...) {
  return platform::api_failure<int>(0);
}

int GetWindowTextLengthW(HWND hWnd)
try {
  if (!find_or_fail(hWnd))
    return 0;
  return int(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
} catch (...) {
  return platform::api_failure<int>(0);
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
try {
  if (!find_or_fail(hWnd))
    return FALSE;
  return SendMessageW(hWnd, WM_SETTEXT, 0, LPARAM(lpString)) ? TRUE : FALSE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL IsWindowEnabled(HWND hWnd)
try {
  Window* window = tree().find(hWnd);
  return window && window->is_enabled();
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

// Returns nonzero when the window was disabled before.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
try {
  Window* window = find_or_fail(hWnd);
  if (!window)
    return FALSE;
  bool was_disabled = !window->is_enabled();
  // `!` reduces any nonzero bEnable to one value before comparing. For an enabled window and
  // bEnable 5 both sides are false: nothing changes and no WM_ENABLE is sent.
  if (was_disabled == !bEnable)
    return was_disabled;
  window->style = bEnable ? window->style & ~DWORD(WS_DISABLED) : window->style | WS_DISABLED;
  if (!bEnable) {
    // A focus held by a control inside the window has to go too, else keys would still reach a
    // disabled window's contents. The style is set before, so handlers run by the focus change
    // already see the window as disabled.
    if (tree().is_within(focus_window(), hWnd))
      set_focus(nullptr);
    release_capture_within(hWnd);
  }
  // Those handlers may have destroyed the window; SendMessageW looks the handle up again instead
  // of relying on `window`.
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return was_disabled;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
