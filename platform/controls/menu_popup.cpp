// TrackPopupMenuEx: a pop-up menu window and the loop that runs it. The loop
// takes every stylus message and key press for itself while the menu is
// open, so nothing under the menu sees them: a tap outside closes the menu
// (once the stylus is lifted again) and reaches no window.
#include "platform/controls/look.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_popup.h"
#include "platform/controls/row_list.h"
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

struct Tracking {
  HMENU menu { nullptr };
  HWND popup { nullptr };
  bool done { false };
  // The chosen command; 0 means the menu closed without one.
  UINT chosen { 0 };
};

// The menu being tracked, for its window's rows; one at a time.
Tracking*& current()
{
  static Tracking* tracking = nullptr;
  return tracking;
}

HFONT menu_font() { return font_or_system(nullptr); }

const Menu* tracked_menu()
{
  Tracking* tracking = current();
  return tracking ? find_menu(tracking->menu) : nullptr;
}

const MenuItem* tracked_item(int row)
{
  const Menu* menu = tracked_menu();
  return menu && row >= 0 && size_t(row) < menu->items.size() ? &menu->items[size_t(row)] : nullptr;
}

int item_height(const MenuItem& item) { return item.is_separator() ? SEPARATOR_HEIGHT : ITEM_HEIGHT; }

int menu_width(const Menu& menu)
{
  int width = MIN_WIDTH;
  for (const MenuItem& item : menu.items) {
    SIZE size = text_extent(menu_font(), item.text.c_str(), int(item.text.size()));
    width = std::max(width, int(size.cx) + 2 * TEXT_INSET + 2);
  }
  return width;
}

int menu_height(const Menu& menu)
{
  int height = 2 * ROW_LIST_FRAME;
  for (const MenuItem& item : menu.items)
    height += item_height(item);
  return height;
}

void paint_item(HDC dc, const MenuItem& item, const RECT& rect, bool hot)
{
  if (item.is_separator()) {
    int middle = (rect.top + rect.bottom) / 2;
    fill(dc, { rect.left + 2, middle, rect.right - 2, middle + 1 }, COLORS.separator);
    return;
  }
  bool grayed = item.flags & (MF_GRAYED | MF_DISABLED);
  paint_text_row(dc, rect, hot, { item.text.c_str(), int(item.text.size()), TEXT_INSET, TEXT_INSET, grayed, 0 });
}

bool selectable(const MenuItem& item) { return !item.is_separator() && !(item.flags & (MF_GRAYED | MF_DISABLED)); }

// The popup's rows are the tracked menu's items.
const RowListTable ITEM_ROWS {
  [](HWND) {
    const Menu* menu = tracked_menu();
    return menu ? int(menu->items.size()) : 0;
  },
  [](HWND, int row) { return item_height(*tracked_item(row)); },
  [](HWND, int row) { return selectable(*tracked_item(row)); },
  nullptr,
  [](HWND, HDC dc, int row, const RECT& rect, bool hot) { paint_item(dc, *tracked_item(row), rect, hot); },
  [](HWND, int row) {
    if (const MenuItem* item = tracked_item(row)) {
      current()->chosen = item->command;
      current()->done = true;
    }
  },
  [](HWND) {
    if (current())
      current()->done = true;
  },
};

// A tap outside closes once lifted; lifting off the items leaves it open.
constexpr RowListBehaviour POPUP_BEHAVIOUR { .outside_dismisses_on_lift = true, .lift_off_rows_dismisses = false };

// A stylus message, whatever window it was meant for (at a point in that
// window's coordinates), in the popup's coordinates.
void on_stylus(const Tracking& tracking, user::Stylus stylus, HWND target, POINT point)
{
  if (target)
    ClientToScreen(target, &point);
  ScreenToClient(tracking.popup, &point);
  row_list_stylus(tracking.popup, stylus, point);
}

// The range also holds WM_KEYUP, WM_CHAR and the system key messages, which the loop drops instead
// of dispatching.
bool is_key(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSCHAR; }

void run_loop(Tracking& tracking, HWND owner)
{
  while (!tracking.done) {
    if (!find_menu(tracking.menu) || !IsWindow(tracking.popup) || (owner && !IsWindow(owner)))
      return;
    MSG msg {};
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0)
        PostQuitMessage(int(msg.wParam)); // for the loop that called us
      return;
    }
    if (std::optional<user::Stylus> stylus = user::stylus_of(msg.message))
      on_stylus(tracking, *stylus, msg.hwnd, user::point_of(msg.lParam));
    else if (msg.message == WM_KEYDOWN)
      row_list_key(tracking.popup, UINT(msg.wParam));
    else if (!is_key(msg.message))
      DispatchMessageW(&msg);
  }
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

RECT open_popup_item_rect(int index)
{
  Tracking* tracking = current();
  RECT rect = tracking ? row_list_row_rect(tracking->popup, index) : RECT {};
  if (rect.bottom <= rect.top)
    return {};
  POINT corner { 0, 0 };
  ClientToScreen(tracking->popup, &corner);
  return { rect.left + corner.x, rect.top + corner.y, rect.right + corner.x, rect.bottom + corner.y };
}

int open_popup_hot_item() { return current() ? row_list_hot(current()->popup) : -1; }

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
    close_drop_down(m_tracking.popup);
    current() = nullptr;
  }
  OpenMenu(const OpenMenu&) = delete;
  OpenMenu& operator=(const OpenMenu&) = delete;

private:
  Tracking& m_tracking;
};

}

}

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS)
try {
  using namespace controls;
  Menu* menu = find_menu(hMenu);
  if (!menu || menu->items.empty() || current() || (hwnd && !IsWindow(hwnd))) {
    SetLastError(menu ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Tracking tracking;
  tracking.menu = hMenu;
  int width = menu_width(*menu), height = menu_height(*menu);
  POINT origin = popup_origin(uFlags, x, y, width, height);
  tracking.popup = create_drop_down(
      POPUP_CLASS, ITEM_ROWS, POPUP_BEHAVIOUR, hwnd, { origin.x, origin.y, origin.x + width, origin.y + height });
  if (!tracking.popup)
    return FALSE;
  {
    OpenMenu open(tracking);
    drop_down(tracking.popup, GetKeyState(VK_LBUTTON) < 0);
    run_loop(tracking, hwnd);
  }
  if (uFlags & TPM_RETURNCMD)
    return BOOL(tracking.chosen);
  if (tracking.chosen && hwnd)
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(tracking.chosen, 0), 0);
  return tracking.chosen != 0;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
