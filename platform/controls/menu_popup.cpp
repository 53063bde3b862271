// TrackPopupMenuEx: a pop-up menu window and the loop that runs it. The loop
// takes every stylus message and key press for itself while the menu is
// open, so nothing under the menu sees them: a tap outside closes the menu
// (once the stylus is lifted again) and reaches no window.
#include "platform/controls/look.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_popup.h"
#include "platform/core/api_boundary.h"
#include "platform/device/device.h"
#include "platform/user/message_decode.h"

#include <algorithm>
#include <optional>

namespace controls {
namespace {

constexpr const WCHAR* POPUP_CLASS = u"MenuPopup";
constexpr int ITEM_HEIGHT = 20;
constexpr int SEPARATOR_HEIGHT = 7;
constexpr int TEXT_INSET = 10;
constexpr int MIN_WIDTH = 80;

// The state of one open menu, shared by the loop, the window's painting and the open_popup
// functions. It lives on the stack of TrackPopupMenuEx, and `items` runs parallel to the menu's
// own list.
struct Tracking {
  HMENU menu { nullptr };
  HWND popup { nullptr };
  std::vector<RECT> items; // client coordinates of the popup
  // Index of the highlighted item, -1 for none.
  int hot { -1 };
  bool stylus_down { false };
  // Set when the stylus went down outside the popup; the next lift then ends the menu.
  bool close_on_lift { false };
  bool done { false };
  // The chosen command; 0 means the menu closed without one.
  UINT chosen { 0 };
};

// The menu being tracked, for its window's painting; one at a time.
Tracking*& current()
{
  static Tracking* tracking = nullptr;
  return tracking;
}

HFONT menu_font() { return font_or_system(nullptr); }

// Works in two passes, because each rectangle needs the final width, which the widest text
// decides. A text 100 pixels wide gives 100 + 20 + 2 = 122: an inset on both sides and a pixel of
// frame on each edge.
std::vector<RECT> layout_items(const Menu& menu, int& width)
{
  width = MIN_WIDTH;
  for (const MenuItem& item : menu.items) {
    SIZE size = text_extent(menu_font(), item.text.c_str(), int(item.text.size()));
    width = std::max(width, int(size.cx) + 2 * TEXT_INSET + 2);
  }
  std::vector<RECT> rects;
  // Starts below the top frame line. A command, a separator and a command end at 21, 28 and 48,
  // and popup_height adds the bottom frame line to make 49.
  int top = 1;
  for (const MenuItem& item : menu.items) {
    int height = item.is_separator() ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
    rects.push_back({ 1, top, width - 1, top + height });
    top += height;
  }
  return rects;
}

int popup_height(const std::vector<RECT>& items) { return (items.empty() ? 1 : int(items.back().bottom)) + 1; }

void paint_item(HDC dc, const MenuItem& item, const RECT& rect, bool hot)
{
  if (item.is_separator()) {
    // The line is one pixel high at the middle of the strip: for 21 to 28 that is row 24.
    int middle = (rect.top + rect.bottom) / 2;
    fill(dc, { rect.left + 2, middle, rect.right - 2, middle + 1 }, COLORS.separator);
    return;
  }
  fill(dc, rect, hot ? COLORS.selection : COLORS.window);
  bool grayed = item.flags & (MF_GRAYED | MF_DISABLED);
  SetTextColor(dc, grayed ? COLORS.disabled_text : hot ? COLORS.selected_text : COLORS.text);
  RECT text { rect.left + TEXT_INSET, rect.top, rect.right - TEXT_INSET, rect.bottom };
  DrawTextW(dc, item.text.c_str(), int(item.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void paint_popup(HWND window)
{
  // Begun before the checks below, since BeginPaint validates the window; returning without it
  // would bring WM_PAINT again and again.
  ControlPaint painting(window, menu_font());
  fill(painting.dc(), painting.client(), COLORS.window);
  frame(painting.dc(), painting.client(), COLORS.frame, 1);
  Tracking* tracking = current();
  Menu* menu = tracking ? find_menu(tracking->menu) : nullptr;
  if (!menu || tracking->popup != window)
    return;
  for (size_t i = 0; i < menu->items.size() && i < tracking->items.size(); ++i)
    paint_item(painting.dc(), menu->items[i], tracking->items[i], int(i) == tracking->hot);
}

LRESULT CALLBACK popup_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT:
    paint_popup(window);
    return 0;
  case WM_ERASEBKGND:
    // Nonzero says the background is dealt with; paint_popup fills the whole client area itself.
    return 1;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool selectable(const MenuItem& item) { return !item.is_separator() && !(item.flags & (MF_GRAYED | MF_DISABLED)); }

// The selectable item under a point of the popup's client area, or -1.
int item_at(const Tracking& tracking, const Menu& menu, POINT point)
{
  for (size_t i = 0; i < tracking.items.size(); ++i) {
    const RECT& r = tracking.items[i];
    // Right and bottom are exclusive, so a point on the border of two items, such as y = 21,
    // belongs to the lower one alone.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
      return selectable(menu.items[i]) ? int(i) : -1;
  }
  return -1;
}

bool inside_popup(HWND popup, POINT point)
{
  RECT client {};
  GetClientRect(popup, &client);
  return point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
}

void set_hot(Tracking& tracking, int hot)
{
  // Moves within one item arrive in numbers; without this each would repaint the popup.
  if (tracking.hot == hot)
    return;
  tracking.hot = hot;
  InvalidateRect(tracking.popup, nullptr, FALSE);
}

// The next selectable item from `from` in direction `step`, wrapping.
int next_selectable(const Menu& menu, int from, int step)
{
  int count = int(menu.items.size());
  // Runs up to count, so the starting item is tried last and a lone selectable item finds itself
  // again. With none at all the result is -1.
  for (int i = 1; i <= count; ++i) {
    // The remainder of a negative number is negative in C++, hence the second step: from 0 with
    // step -1 and 3 items, -1 becomes 2.
    int candidate = ((from + step * i) % count + count) % count;
    if (selectable(menu.items[size_t(candidate)]))
      return candidate;
  }
  return -1;
}

void choose(Tracking& tracking, const Menu& menu, int index)
{
  tracking.chosen = menu.items[size_t(index)].command;
  tracking.done = true;
}

// A stylus message, whatever window it was meant for (at a point in that
// window's coordinates), in the popup's coordinates.
void on_stylus(Tracking& tracking, const Menu& menu, user::Stylus stylus, HWND target, POINT point)
{
  // Without a target window the point is already in screen coordinates, so only the second
  // conversion applies.
  if (target)
    ClientToScreen(target, &point);
  ScreenToClient(tracking.popup, &point);
  bool inside = inside_popup(tracking.popup, point);
  int item = inside ? item_at(tracking, menu, point) : -1;
  switch (stylus) {
  case user::Stylus::Down:
    tracking.stylus_down = true;
    // The menu stays open until the lift, so that the loop also takes the Up message of the tap
    // that closes it.
    tracking.close_on_lift = !inside;
    set_hot(tracking, item);
    break;
  case user::Stylus::Move:
    // After a press outside, dragging into the popup highlights nothing, and the lift still closes
    // the menu.
    if (tracking.stylus_down && !tracking.close_on_lift)
      set_hot(tracking, item);
    break;
  case user::Stylus::Up:
    tracking.stylus_down = false;
    if (tracking.close_on_lift)
      tracking.done = true;
    else if (item >= 0)
      choose(tracking, menu, item);
    else
      set_hot(tracking, -1); // lifted off the items: the menu stays open
    break;
  }
}

void on_key(Tracking& tracking, const Menu& menu, UINT key)
{
  switch (key) {
  case VK_DOWN:
    // With nothing highlighted, Down starts from -1 and reaches item 0 first, while Up starts from
    // 0 and wraps to the last item. Items that cannot be selected are passed over.
    set_hot(tracking, next_selectable(menu, tracking.hot < 0 ? -1 : tracking.hot, 1));
    break;
  case VK_UP:
    set_hot(tracking, next_selectable(menu, tracking.hot < 0 ? 0 : tracking.hot, -1));
    break;
  case VK_RETURN:
    // With nothing highlighted the key does nothing and the menu stays open.
    if (tracking.hot >= 0)
      choose(tracking, menu, tracking.hot);
    break;
  case VK_ESCAPE:
    tracking.done = true;
    break;
  default:
    break;
  }
}

// The range also holds WM_KEYUP, WM_CHAR and the system key messages, which the loop drops instead
// of dispatching.
bool is_key(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSCHAR; }

// Takes the messages of the whole thread until an item is chosen or the menu is dismissed. Stylus
// and key messages stay here; others, such as WM_PAINT and timers, are dispatched so that windows
// keep working.
void run_loop(Tracking& tracking, HWND owner)
{
  while (!tracking.done) {
    Menu* menu = find_menu(tracking.menu);
    // Handlers run by the dispatch below may destroy the menu, the popup or the owner, so all
    // three are checked each round. Leaving here keeps `chosen` at 0.
    if (!menu || !IsWindow(tracking.popup) || (owner && !IsWindow(owner)))
      return;
    MSG msg {};
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // 0 means WM_QUIT and -1 an error. Both end the menu, and the quit is posted again with its
    // exit code.
    if (got <= 0) {
      if (got == 0)
        PostQuitMessage(int(msg.wParam)); // for the loop that called us
      return;
    }
    if (std::optional<user::Stylus> stylus = user::stylus_of(msg.message))
      on_stylus(tracking, *menu, *stylus, msg.hwnd, user::point_of(msg.lParam));
    else if (msg.message == WM_KEYDOWN)
      on_key(tracking, *menu, UINT(msg.wParam));
    else if (!is_key(msg.message))
      DispatchMessageW(&msg);
  }
}

void ensure_popup_class()
{
  WNDCLASSW description {};
  description.lpfnWndProc = popup_procedure;
  description.lpszClassName = POPUP_CLASS;
  RegisterClassW(&description); // refused harmlessly when it exists
}

// Where the popup lies: aligned to (x, y) as the flags say, kept on the screen.
POINT popup_origin(UINT flags, int x, int y, int width, int height)
{
  if (flags & TPM_RIGHTALIGN)
    x -= width;
  else if (flags & TPM_CENTERALIGN)
    x -= width / 2;
  if (flags & TPM_BOTTOMALIGN)
    y -= height;
  else if (flags & TPM_VCENTERALIGN)
    y -= height / 2;
  const device::DeviceConfig& screen = device::config();
  // On a screen 240 wide, a popup 100 wide asked for at 200 moves to 140. The inner max keeps the
  // upper bound from going below 0 for a popup wider than the screen, as std::clamp needs ordered
  // bounds; it then starts at 0.
  x = std::clamp(x, 0, std::max(0, screen.width - width));
  y = std::clamp(y, 0, std::max(0, screen.height - height));
  return { x, y };
}

}

HWND open_popup_menu() { return current() ? current()->popup : nullptr; }

// The item's rectangle in screen coordinates, empty when no menu is open or the index is out of
// range. With the popup at (50, 60), an item at {1, 1, 79, 21} gives {51, 61, 129, 81}.
RECT open_popup_item_rect(int index)
{
  Tracking* tracking = current();
  if (!tracking || index < 0 || size_t(index) >= tracking->items.size())
    return {};
  RECT rect = tracking->items[size_t(index)];
  POINT corner { 0, 0 };
  ClientToScreen(tracking->popup, &corner);
  return { rect.left + corner.x, rect.top + corner.y, rect.right + corner.x, rect.bottom + corner.y };
}

int open_popup_hot_item() { return current() ? current()->hot : -1; }

namespace {

// The open menu for as long as this lives: whatever way the call ends, the
// popup goes with its capture and the menu is no longer the current one.
class OpenMenu {
public:
  explicit OpenMenu(Tracking& tracking)
      : m_tracking(tracking)
  {
    current() = &tracking;
  }
  ~OpenMenu()
  {
    // The capture may have passed to another window in the meantime, and that one keeps it.
    if (GetCapture() == m_tracking.popup)
      ReleaseCapture();
    // Cleared before the window is destroyed, so messages sent during its destruction find no open
    // menu.
    current() = nullptr;
    DestroyWindow(m_tracking.popup);
  }
  OpenMenu(const OpenMenu&) = delete;
  OpenMenu& operator=(const OpenMenu&) = delete;

private:
  Tracking& m_tracking;
};

}

}

// Opens the popup, runs its own loop and returns after the menu has closed. With TPM_RETURNCMD the
// result is the command itself and nothing is posted; otherwise it says whether an item was
// chosen.
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS)
try {
  using namespace controls;
  Menu* menu = find_menu(hMenu);
  // An empty menu, a second menu while one is open and a dead owner count as bad parameters; an
  // unknown menu has its own error.
  if (!menu || menu->items.empty() || current() || (hwnd && !IsWindow(hwnd))) {
    SetLastError(menu ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ensure_popup_class();
  Tracking tracking;
  tracking.menu = hMenu;
  int width = 0;
  tracking.items = layout_items(*menu, width);
  int height = popup_height(tracking.items);
  POINT origin = popup_origin(uFlags, x, y, width, height);
  // A menu may open while the stylus is still down from the press that asked for it. Taking that
  // over lets the same stroke slide onto an item and choose it by lifting.
  tracking.stylus_down = GetKeyState(VK_LBUTTON) < 0;
  // WS_EX_NOACTIVATE here and SW_SHOWNA below leave the activation where it was. Keys still reach
  // the menu because the loop reads them from the thread's queue.
  tracking.popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, POPUP_CLASS, u"", WS_POPUP, origin.x, origin.y,
      width, height, hwnd, nullptr, nullptr, nullptr);
  if (!tracking.popup)
    return FALSE;
  {
    // This block ends before the result is reported, so by then the popup is gone and another menu
    // can be opened.
    OpenMenu open(tracking);
    ShowWindow(tracking.popup, SW_SHOWNA);
    UpdateWindow(tracking.popup);
    SetCapture(tracking.popup);
    run_loop(tracking, hwnd);
  }
  if (uFlags & TPM_RETURNCMD)
    return BOOL(tracking.chosen);
  // Posted, not sent, so the owner handles the command from its message loop after this call. The
  // high word 0 marks it as coming from a menu.
  if (tracking.chosen && hwnd)
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(tracking.chosen, 0), 0);
  return tracking.chosen != 0;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
