// Creating and destroying windows, and the tree relations.
#include "platform/core/api_boundary.h"
#include "platform/core/shell_layout.h"
#include "platform/device/device.h"
#include "platform/user/foreign_windows.h"
#include "platform/user/input.h"
#include "platform/user/text.h"
#include "platform/user/visibility.h"
#include "platform/user/window_class.h"
#include "platform/user/window_ops.h"
#include "platform/user/window_tree.h"

#include <algorithm>
#include <exception>

namespace user {
namespace {

// The shell's task bar covers the top of the screen.
using platform::TASK_BAR_HEIGHT;

// CW_USEDEFAULT in x decides for both coordinates, and the given y is then ignored; in width it
// decides for both sizes. A top-level window starts below the task bar by default.
gdi::IntRect initial_rect(bool child, int x, int y, int width, int height)
{
  if (x == CW_USEDEFAULT) {
    x = 0;
    y = child ? 0 : TASK_BAR_HEIGHT;
  }
  // CW_USEDEFAULT is the lowest int, so as a height beside a given width it counts as 0. The sums
  // are 64 bits wide to hold edges beyond the int range.
  int64_t right = int64_t(x) + std::max(width, 0), bottom = int64_t(y) + std::max(height, 0);
  if (width == CW_USEDEFAULT) {
    // A default size: nothing for a child; for a top-level window the
    // screen's width, and down to the bottom of the screen.
    const device::DeviceConfig& config = device::config();
    // On a 240 by 320 screen, a top-level window at (10, 50) gets right 250 and bottom 320: the
    // full screen width is added to x, but the height just fills what is left.
    right = child ? x : int64_t(x) + config.width;
    // With y below the screen, such as 400 on a height of 320, the bottom becomes 400: an empty
    // window instead of a negative height.
    bottom = child ? y : std::max<int64_t>(config.height, y);
  }
  return clamped_rect(x, y, right, bottom);
}

// Takes a window that failed to come up (an allocation failed on the way:
// the call then fails at the API boundary) away again, so that a failed
// CreateWindowExW leaves no window behind.
class WindowUnderConstruction {
public:
  explicit WindowUnderConstruction(HWND handle)
      : m_handle(handle)
  {
  }
  // Two guards for one handle would both try to take the window away.
  WindowUnderConstruction(const WindowUnderConstruction&) = delete;
  WindowUnderConstruction& operator=(const WindowUnderConstruction&) = delete;
  ~WindowUnderConstruction()
  {
    // The destructor also runs on a normal return, where the window must stay. It acts only if
    // more exceptions are in flight than at construction. Comparing counts matters when a window
    // is made while another exception is unwinding: 1 against 1 is a normal end, 2 against 1 a
    // failure.
    if (std::uncaught_exceptions() <= m_unwinding)
      return;
    // An exception that leaves a destructor during unwinding ends the program.
    try {
      destroy_window(m_handle);
    } catch (...) {
    }
    // Reached with the window still there if destroy_window threw on the way. It is unlinked
    // before its slot is released, so that no list keeps a handle without a window.
    if (tree().find(m_handle)) {
      tree().unlink(m_handle);
      tree().release(m_handle);
    }
  }

private:
  HWND m_handle;
  int m_unwinding { std::uncaught_exceptions() };
};

// Takes a slot and fills in what the class and the styles decide; title, rectangle and record are
// left to create_window_with_record. Gives null with an error code when no slot is free.
HWND new_window(const WindowClass& window_class, DWORD ex_style, DWORD style, HWND parent, Window** out)
{
  // If this allocation throws there is nothing to undo; the guard that gives the slot back is made
  // after this function returns.
  std::vector<uint8_t> extra(size_t(window_class.window_extra), 0); // before the slot is taken
  HWND handle = tree().allocate(out);
  if (!handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Window& window = **out;
  // The window keeps a pointer to its class, which is why UnregisterClassW refuses while any
  // window uses the class.
  window.window_class = &window_class;
  window.procedure = window_class.procedure;
  // The window starts hidden whatever the caller asked for; show_window makes it visible after
  // WM_CREATE has passed.
  window.style = style & ~DWORD(WS_VISIBLE);
  window.ex_style = ex_style;
  // A child gets a parent and any other window an owner, not both. An owner given as a control is
  // replaced by its top-level window.
  if (style & WS_CHILD)
    window.parent = parent;
  else
    window.owner = tree().top_level_of(parent);
  window.extra = std::move(extra);
  window.process = current_process();
  return handle;
}

bool validate_parent(DWORD style, HWND parent)
{
  // A window on its way out takes no new children or owned windows: they
  // would outlive it with a parent or owner that no longer exists.
  const Window* found = parent ? tree().find(parent) : nullptr;
  if (parent && (!found || found->destroying)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // A top-level window may have no owner, but a child needs a parent whose list it can join.
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return false;
  }
  return true;
}

void send_placement_messages(HWND handle, const gdi::IntRect& rect)
{
  SendMessageW(handle, WM_SIZE, SIZE_RESTORED, size_lparam(rect));
  // The WM_SIZE handler may have destroyed the window.
  if (tree().find(handle))
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
}

// GW_HWNDNEXT steps towards the back of the list, any other command towards the front, so callers
// should pass just the two neighbour commands. Null comes back at either end and for a window that
// is not in its list.
HWND sibling_in_order(const Window& window, HWND handle, UINT command)
{
  const std::vector<HWND>& list = tree().siblings(window);
  auto position = std::find(list.begin(), list.end(), handle);
  if (position == list.end())
    return nullptr;
  if (command == GW_HWNDNEXT)
    return position + 1 == list.end() ? nullptr : *(position + 1);
  return position == list.begin() ? nullptr : *(position - 1);
}

}
}

using namespace user;

ATOM RegisterClassW(const WNDCLASSW* lpWndClass)
try {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return classes().add(*lpWndClass);
} catch (...) {
  return platform::api_failure<ATOM>(0);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE)
try {
  const WindowClass* window_class = classes().find(lpClassName);
  if (!window_class) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  bool in_use = false;
  // The walk goes over all windows without stopping early, so the flag has to keep an earlier
  // match.
  tree().for_each([&](HWND, const Window& window) { in_use = in_use || window.window_class == window_class; });
  if (in_use) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  return classes().remove(window_class);
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

namespace user {

// The window is filled in and linked, then gets WM_CREATE, WM_SIZE and WM_MOVE, and is shown last.
// A handler may destroy it at any of these points, so the handle is looked up again before it is
// used, and the result is null if the window is gone. A null `record` leaves the choice to the
// class.
HWND create_window_with_record(std::unique_ptr<WindowRecord> record, DWORD dwExStyle, LPCWSTR lpClassName,
    LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
    HINSTANCE hInstance, LPVOID lpParam)
{
  install_placement_query();
  const WindowClass* window_class = classes().find(lpClassName);
  if (!window_class) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (!validate_parent(dwStyle, hWndParent))
    return nullptr;
  Window* window = nullptr;
  HWND handle = new_window(*window_class, dwExStyle, dwStyle, hWndParent, &window);
  if (!handle)
    return nullptr;
  // From here on an exception takes the window back. The plain returns below are not covered by
  // the guard: there the window is destroyed by hand or has already gone.
  WindowUnderConstruction unfinished(handle);
  window->title = text::view(lpWindowName);
  window->rect = initial_rect(dwStyle & WS_CHILD, X, Y, nWidth, nHeight);
  window->instance = hInstance;
  // For a child, hMenu carries the control's id and not a menu.
  window->id = (dwStyle & WS_CHILD) ? LONG_PTR(hMenu) : 0;
  // A record handed in wins over the one the class would make. Without either the window has none.
  if (!record && window_class->make_record)
    record = window_class->make_record();
  // Attached before WM_CREATE, so that the handler can already reach it through window_record.
  window->record = std::move(record);
  tree().link_new(handle);

  // Copied because `window` may not outlive the WM_CREATE handler.
  gdi::IntRect rect = window->rect;
  // The structure runs from height to left, and it reports the styles as asked for, WS_VISIBLE
  // included, though the window does not have that bit yet.
  CREATESTRUCTW create { lpParam, hInstance, hMenu, hWndParent, gdi::saturate(rect.height()),
    gdi::saturate(rect.width()),
    rect.top, rect.left, LONG(dwStyle), lpWindowName, lpClassName, dwExStyle };
  // Only -1 refuses the creation; any other answer lets it go on.
  if (SendMessageW(handle, WM_CREATE, 0, LPARAM(&create)) == -1) {
    destroy_window(handle);
    return nullptr;
  }
  if (!tree().find(handle))
    return nullptr;
  send_placement_messages(handle, rect);
  if ((dwStyle & WS_VISIBLE) && tree().find(handle))
    show_window(handle, Activation::Yes);
  return tree().find(handle) ? handle : nullptr;
}

// The window owns the record: the pointer is good as long as the window exists and must not be
// deleted. Null means no such window or no record.
WindowRecord* window_record(HWND handle)
{
  Window* window = tree().find(handle);
  return window ? window->record.get() : nullptr;
}

ATOM register_class_with_record(const WNDCLASSW& description, RecordMaker maker)
{
  return classes().add(description, maker);
}

}

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
try {
  return create_window_with_record(nullptr, dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight,
      hWndParent, hMenu, hInstance, lpParam);
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

BOOL DestroyWindow(HWND hWnd)
try {
  Window* window = find_or_fail(hWnd);
  if (!window)
    return FALSE;
  // Only the process that made a window may destroy it (a program cannot
  // take the shell's windows away); WM_CLOSE reaches the owner's procedure.
  if (window->process != current_process()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A handler that calls this again while the window is being destroyed gets FALSE, and the
  // destruction under way goes on.
  if (window->destroying)
    return FALSE;
  destroy_window(hWnd);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL IsWindow(HWND hWnd) { return tree().find(hWnd) != nullptr; }

BOOL IsWindowVisible(HWND hWnd)
try {
  Window* window = tree().find(hWnd);
  return window && tree().is_visible(*window);
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

HWND GetParent(HWND hWnd)
try {
  Window* window = tree().find(hWnd);
  if (!window)
    return nullptr;
  if (window->is_child())
    return window->parent;
  // Only a popup reports its owner here. Another owned top-level window gives null, though
  // GetWindow with GW_OWNER still names its owner.
  return (window->style & WS_POPUP) ? window->owner : nullptr;
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

HWND GetWindow(HWND hWnd, UINT uCmd)
try {
  Window* window = tree().find(hWnd);
  if (!window)
    return nullptr;
  const std::vector<HWND>& siblings = tree().siblings(*window);
  switch (uCmd) {
  case GW_HWNDFIRST:
    // The test is needed because front() on an empty vector is undefined.
    return siblings.empty() ? nullptr : siblings.front();
  case GW_HWNDLAST:
    return siblings.empty() ? nullptr : siblings.back();
  case GW_HWNDNEXT:
  case GW_HWNDPREV:
    return sibling_in_order(*window, hWnd, uCmd);
  case GW_OWNER:
    return window->owner;
  case GW_CHILD:
    return window->children.empty() ? nullptr : window->children.front();
  default:
    return nullptr;
  }
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName)
try {
  const WindowClass* window_class = lpClassName ? classes().find(lpClassName) : nullptr;
  // A class unknown here can have no window in the tree, so only the foreign windows are left to
  // ask.
  if (lpClassName && !window_class)
    return find_foreign_window(lpClassName, lpWindowName);
  // Null for class or title matches anything, and the first match in the order of the top-level
  // list wins.
  for (HWND handle : tree().top_level()) {
    Window* window = tree().find(handle);
    if (!window || (window_class && window->window_class != window_class))
      continue;
    if (lpWindowName && !text::equal_ignoring_case(window->title, lpWindowName))
      continue;
    return handle;
  }
  // Foreign windows are asked last, so a match in the tree takes precedence.
  return find_foreign_window(lpClassName, lpWindowName);
} catch (...) {
  return platform::api_failure<HWND>(nullptr);
}
