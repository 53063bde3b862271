// ToolbarWindow32: a row of buttons, each an image of the toolbar's strip or
// a text, pressed by the stylus (with the shared tracker) and sending
// WM_COMMAND to the parent (a top-level toolbar's owner) when lifted inside.
// A button held for a moment shows its tooltip until the stylus lifts; a
// drop-down button opens its pop-up menu above itself.
#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/push_tracker.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/toolbar_images.h"
#include "platform/controls/tooltip.h"
#include "platform/core/api_boundary.h"
#include "platform/user/message_decode.h"

#include <optional>
#include <string>
#include <vector>

namespace controls {
namespace {

constexpr UINT_PTR TOOLTIP_TIMER = 1;
constexpr int IMAGE_BUTTON_MARGIN = 4; // each side of an image
constexpr int TEXT_BUTTON_MARGIN = 8;  // each side of a text

// One button, with its own copy of the text. For a drop-down button `data` is the position of its
// submenu in the toolbar's menu.
struct Button {
  int image { I_IMAGENONE };
  int command { 0 };
  BYTE state { 0 };
  BYTE style { 0 };
  DWORD_PTR data { 0 };
  std::optional<std::u16string> text;
};

// The state of one toolbar. `pressed` names the button from the stylus going down until it lifts
// or the capture is lost, also while the stylus is outside it; the tracker's own flag tells
// whether it looks pressed. A drop-down button sets `pressed` without the tracker while its menu
// is open.
struct Toolbar : user::WindowRecord {
  std::vector<Button> buttons;
  std::vector<std::optional<std::u16string>> tooltips; // by button position
  // One strip holding the images side by side, image_count times the image width wide.
  Pixels images;
  int image_count { 0 };
  SIZE image_size { 16, 15 };
  // Owned by the toolbar: destroyed when replaced and when the window goes.
  HMENU menu { nullptr };
  PushTracker push;
  int pressed { -1 };   // the button the stylus went down on
  bool held { false };  // it has been held long enough for its tooltip
  HWND tooltip { nullptr };
};

HFONT toolbar_font() { return bar_font(); }

int text_width(const std::u16string& text) { return int(text_extent(bar_font(), text.c_str(), int(text.size())).cx); }

// A text sets the width only when the button has no image. An image 16 wide makes a button of 16 +
// 2 * 4 = 24, and a separator is 6.
int button_width(const Toolbar& bar, const Button& button)
{
  if (button.style & TBSTYLE_SEP)
    return 6;
  if (button.text && (button.image == I_IMAGENONE || button.image < 0))
    return text_width(*button.text) + 2 * TEXT_BUTTON_MARGIN;
  return int(bar.image_size.cx) + 2 * IMAGE_BUTTON_MARGIN;
}

std::vector<RECT> button_rects(HWND window, const Toolbar& bar)
{
  RECT client {};
  GetClientRect(window, &client);
  std::vector<RECT> rects;
  int x = 0;
  for (const Button& button : bar.buttons) {
    // A hidden button keeps an empty rectangle, so positions here match those in bar.buttons.
    // Widths 24, hidden and 6 give 0 to 24, 24 to 24 and 24 to 30; no point can fall in the empty
    // one.
    int width = (button.state & TBSTATE_HIDDEN) ? 0 : button_width(bar, button);
    rects.push_back({ x, client.top, x + width, client.bottom });
    x += width;
  }
  return rects;
}

bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }


// Gives the button's position, or -1 for a separator or bare bar. Disabled buttons are found too;
// pick_button turns them away.
int button_at(HWND window, const Toolbar& bar, POINT point)
{
  std::vector<RECT> rects = button_rects(window, bar);
  for (size_t i = 0; i < rects.size(); ++i)
    if (contains(rects[i], point) && !(bar.buttons[i].style & TBSTYLE_SEP))
      return int(i);
  return -1;
}

void repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void paint_button(HDC dc, const Toolbar& bar, const Button& button, const RECT& rect, bool pressed)
{
  if (button.style & TBSTYLE_SEP)
    return;
  COLORREF face = pressed ? COLORS.selection : COLORS.bar_face;
  fill(dc, rect, face);
  bool enabled = button.state & TBSTATE_ENABLED;
  // An index beyond the strip, as before any bitmap is added, falls back to the text if there is
  // one.
  if (button.image >= 0 && button.image < bar.image_count) {
    // Centred: an image 16 wide in a button of 24 starts 4 pixels in.
    int x = rect.left + (rect.right - rect.left - int(bar.image_size.cx)) / 2;
    int y = rect.top + (rect.bottom - rect.top - int(bar.image_size.cy)) / 2;
    draw_image(dc, x, y, bar.images, button.image * int(bar.image_size.cx), int(bar.image_size.cx),
        int(bar.image_size.cy), face);
  } else if (button.text) {
    SetTextColor(dc, !enabled ? COLORS.disabled_text : pressed ? COLORS.selected_text : COLORS.text);
    RECT text = rect;
    DrawTextW(dc, button.text->c_str(), int(button.text->size()), &text,
        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void paint(HWND window, const Toolbar& bar)
{
  ControlPaint painting(window, toolbar_font());
  HDC dc = painting.dc();
  RECT client = painting.client();
  fill(dc, client, COLORS.bar_face);
  std::vector<RECT> rects = button_rects(window, bar);
  for (size_t i = 0; i < bar.buttons.size(); ++i) {
    // A drop-down button never starts a press in the tracker, so its style is what keeps it
    // looking pressed while its menu is open.
    bool pressed = int(i) == bar.pressed && (bar.push.pressed() || (bar.buttons[i].style & TBSTYLE_DROPDOWN));
    paint_button(dc, bar, bar.buttons[i], rects[i], pressed);
  }
  // Drawn last, because the buttons' rectangles cover the top row as well.
  fill(dc, { client.left, client.top, client.right, client.top + 1 }, COLORS.bar_edge);
}

void hide_tooltip(Toolbar& bar)
{
  if (bar.tooltip)
    DestroyWindow(bar.tooltip);
  // Cleared so that a later call does not destroy the window twice and a new tooltip can be shown.
  bar.tooltip = nullptr;
}

void show_tooltip_of(HWND window, Toolbar& bar)
{
  // With nothing pressed, -1 turns into a huge index and the range check below ends the call. The
  // tooltip list may also be shorter than the button list.
  size_t index = size_t(bar.pressed);
  if (bar.tooltip || index >= bar.tooltips.size() || !bar.tooltips[index])
    return;
  RECT rect = button_rects(window, bar)[index];
  // Only the corner is converted to screen coordinates; the button's width and height are added
  // back to it.
  POINT corner { rect.left, rect.top };
  ClientToScreen(window, &corner);
  RECT anchor { corner.x, corner.y, corner.x + rect.right - rect.left, corner.y + rect.bottom - rect.top };
  bar.tooltip = show_tooltip(window, *bar.tooltips[index], anchor);
}

void send_command(HWND window, int command)
{
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), LPARAM(window));
}

// The pop-up opens above the button; the chosen item goes to the parent as
// a command. The menu's loop may outlive the bar (the program can end while
// it runs), so the record is looked up again afterwards.
void open_drop_down(HWND window, Toolbar& bar, int index)
{
  // A position without a submenu leaves the bar as it was.
  HMENU popup = GetSubMenu(bar.menu, int(bar.buttons[size_t(index)].data));
  if (!popup)
    return;
  RECT rect = button_rects(window, bar)[size_t(index)];
  bar.pressed = index;
  repaint(window);
  // Paints the pressed look at once, before the menu's own message loop starts.
  UpdateWindow(window);
  POINT corner { rect.left, rect.top };
  ClientToScreen(window, &corner);
  // Bottom-aligned at the button's top left corner, so the menu grows upwards. The call returns
  // when the menu has closed.
  TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN, corner.x, corner.y, GetParent(window), nullptr);
  if (Toolbar* still = user::record_of<Toolbar>(window)) {
    still->pressed = -1;
    repaint(window);
  }
}

// The stylus presses the button it goes down on (a drop-down button opens
// its menu instead); none when there is no enabled button there.
bool pick_button(HWND window, Toolbar& bar, POINT point)
{
  int index = button_at(window, bar, point);
  if (index < 0 || !(bar.buttons[size_t(index)].state & TBSTATE_ENABLED))
    return false;
  if (bar.buttons[size_t(index)].style & TBSTYLE_DROPDOWN) {
    open_drop_down(window, bar, index);
    // False although a button was hit: its work is done and no press may begin. The bar may be
    // gone by now, so callers must not touch it after this.
    return false;
  }
  bar.pressed = index;
  // A new press has to wait for its own timer before it shows a tooltip.
  bar.held = false;
  return true;
}

// Tests the button the stylus went down on, not whichever one is under it now, so sliding to a
// neighbour counts as leaving.
bool inside_pressed(HWND window, const Toolbar& bar, POINT point)
{
  return bar.pressed >= 0 && contains(button_rects(window, bar)[size_t(bar.pressed)], point);
}

// The tooltip and the command follow the press.
void after_push(HWND window, Toolbar& bar, user::Stylus stylus, POINT point, PushResult pushed, int command)
{
  if (stylus == user::Stylus::Down) {
    // No timer is started for a button without a tooltip, so `held` stays false for it.
    if (size_t(bar.pressed) < bar.tooltips.size() && bar.tooltips[size_t(bar.pressed)])
      SetTimer(window, TOOLTIP_TIMER, TOOLTIP_DELAY_MS, nullptr);
  } else if (stylus == user::Stylus::Move) {
    // Leaving the button hides the tooltip. Coming back after the delay has passed shows it again
    // at once, with no second wait.
    if (!inside_pressed(window, bar, point))
      hide_tooltip(bar);
    else if (bar.held)
      show_tooltip_of(window, bar);
  } else {
    // The press is fully put away before the command goes out, because the parent may destroy the
    // toolbar while handling it. Nothing here uses `bar` after send_command.
    bar.pressed = -1;
    KillTimer(window, TOOLTIP_TIMER);
    hide_tooltip(bar);
    repaint(window);
    if (pushed == PushResult::Clicked)
      send_command(window, command);
  }
}

// Presses go through the shared push logic, within the pressed button.
bool on_push_message(HWND window, Toolbar& bar, UINT message, WPARAM wParam, LPARAM lParam)
{
  std::optional<user::Stylus> stylus = user::stylus_of(message);
  POINT point = user::point_of(lParam);
  // A stylus going down where no press can start is used up here. This also covers a drop-down
  // button, whose menu has already run.
  if (stylus == user::Stylus::Down && !pick_button(window, bar, point))
    return true;
  // Moves and lifts that belong to no button stop here, before they reach the tracker.
  if (stylus && bar.pressed < 0)
    return true;
  // Copied while `pressed` still names the button; after_push resets it before the command is
  // sent.
  int command = bar.pressed >= 0 ? bar.buttons[size_t(bar.pressed)].command : 0;
  // PushArea keeps only a pointer to this lambda, so it must live until handle_push returns.
  auto hits = [&](POINT point) { return inside_pressed(window, bar, point); };
  // Both key and focus rules are off: the toolbar takes no focus, and those messages come back as
  // NotTaken for the code below to handle.
  PushResult pushed = handle_push(window, bar.push, message, wParam, lParam, { hits, false, false });
  if (pushed == PushResult::NotTaken)
    return false;
  // handle_push comes first, so a move or lift has already updated the tracker when the tooltip
  // and command follow.
  if (stylus)
    after_push(window, bar, *stylus, point, pushed, command);
  else if (pushed == PushResult::Cancelled)
    after_push(window, bar, user::Stylus::Up, point, pushed, command); // ends as a lift outside would
  return true;
}

void on_timer(HWND window, Toolbar& bar)
{
  // SetTimer repeats until it is killed, and one tick per press is enough.
  KillTimer(window, TOOLTIP_TIMER);
  if (bar.pressed < 0)
    return;
  // Set even when the stylus has slid off the button, so that the tooltip appears once it returns.
  bar.held = true;
  if (bar.push.pressed())
    show_tooltip_of(window, bar);
}

LRESULT add_buttons(HWND window, Toolbar& bar, size_t count, const TBBUTTON* buttons)
{
  // A null array is accepted when the count is zero.
  if (!buttons && count)
    return FALSE;
  for (size_t i = 0; i < count; ++i) {
    // The text is copied, so the caller's strings need not outlive the message. An iString of -1
    // means no text and needs its own test, since as an unsigned value it would pass for an
    // address.
    const TBBUTTON& from = buttons[i];
    Button button { from.iBitmap, from.idCommand, from.fsState, from.fsStyle, from.dwData, std::nullopt };
    // A small value would index the bar's string pool, which it has none of.
    if (from.iString != -1 && uintptr_t(from.iString) > 0xFFFF)
      button.text = std::u16string(reinterpret_cast<LPCWSTR>(from.iString));
    bar.buttons.push_back(std::move(button));
  }
  repaint(window);
  return TRUE;
}

LRESULT set_tooltips(Toolbar& bar, size_t count, const LPCWSTR* texts)
{
  // The new list replaces the old one whole, and a null list just clears it. A null entry still
  // takes a place, which keeps the positions in step with the buttons.
  bar.tooltips.clear();
  for (size_t i = 0; texts && i < count; ++i)
    bar.tooltips.push_back(texts[i] ? std::optional<std::u16string>(texts[i]) : std::nullopt);
  return TRUE;
}

// Appends `count` images of the bar's image size; returns the index of the
// first, or -1 when the bitmap cannot be read or is too small for them.
LRESULT add_bitmap(HWND window, Toolbar& bar, uint64_t count, const TBADDBITMAP* added)
{
  if (!added || count == 0)
    return -1;
  auto pixels = load_bitmap_pixels(added->hInst, added->nID);
  int width = int(bar.image_size.cx), height = int(bar.image_size.cy);
  // Compared in 64 bits, before the count is narrowed to int. Three images 16 wide need a bitmap
  // at least 48 wide; what it has beyond that, in width or height, is ignored.
  if (!pixels || uint64_t(pixels->width) < uint64_t(count) * uint64_t(width) || pixels->height < height)
    return -1;
  int first = bar.image_count;
  // Built beside the old strip, so a failed allocation leaves the bar's images and count
  // unchanged.
  Pixels joined { (first + int(count)) * width, height, {} };
  joined.rows.resize(size_t(joined.width) * size_t(height));
  // The pixels are stored row by row, so a wider strip has to be put together a row at a time.
  // With two images of 16 present and one added, the joined width is 48 and the new pixels of row
  // y start at y * 48 + 32.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < first * width; ++x)
      joined.rows[size_t(y * joined.width + x)] = bar.images.rows[size_t(y * bar.images.width + x)];
    for (int x = 0; x < int(count) * width; ++x)
      joined.rows[size_t(y * joined.width + first * width + x)] = pixels->rows[size_t(y * pixels->width + x)];
  }
  bar.images = std::move(joined);
  bar.image_count = first + int(count);
  repaint(window);
  return first;
}

LRESULT get_button(const Toolbar& bar, size_t index, TBBUTTON* out)
{
  if (!out || index >= bar.buttons.size())
    return FALSE;
  const Button& button = bar.buttons[index];
  *out = TBBUTTON {};
  out->iBitmap = button.image;
  out->idCommand = button.command;
  // The pressed bit is worked out from the tracker when asked for, and is absent while the stylus
  // is held outside the button.
  out->fsState = BYTE(button.state | (int(index) == bar.pressed && bar.push.pressed() ? TBSTATE_PRESSED : 0));
  out->fsStyle = button.style;
  out->dwData = button.data;
  // Points into the toolbar's own text, so it holds only until the button list changes or the
  // toolbar goes.
  out->iString = button.text ? INT_PTR(button.text->c_str()) : -1;
  return TRUE;
}

LRESULT toolbar_message(HWND window, Toolbar& bar, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case TB_ADDBUTTONSW:
    return add_buttons(window, bar, wParam, reinterpret_cast<const TBBUTTON*>(lParam));
  case TB_SETTOOLTIPS:
    return set_tooltips(bar, wParam, reinterpret_cast<const LPCWSTR*>(lParam));
  case TB_SETBITMAPSIZE:
    // The strip is cut by one size for all its images, so a later change would shift those already
    // joined. A zero width or height is refused as well.
    if (bar.image_count > 0 || LOWORD(lParam) == 0 || HIWORD(lParam) == 0)
      return FALSE; // fixed once images exist
    bar.image_size = { LONG(LOWORD(lParam)), LONG(HIWORD(lParam)) };
    return TRUE;
  case TB_ADDBITMAP:
    // The message's own failure (-1), not the 0 that SendMessageW would
    // answer for a failed allocation: 0 is the first image's index.
    return platform::api_call<LRESULT>(-1, [&] { return add_bitmap(window, bar, wParam, reinterpret_cast<const TBADDBITMAP*>(lParam)); });
  case TB_BUTTONCOUNT:
    return LRESULT(bar.buttons.size());
  case TB_GETBUTTON:
    return get_button(bar, wParam, reinterpret_cast<TBBUTTON*>(lParam));
  case TB_GETITEMRECT: {
    auto* out = reinterpret_cast<RECT*>(lParam);
    if (!out || wParam >= bar.buttons.size())
      return FALSE;
    *out = button_rects(window, bar)[wParam];
    return TRUE;
  }
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Runs on WM_NCDESTROY, while the record can still be reached, and gives back what the toolbar
// holds outside it: the timer, the tooltip window and the menu.
void on_destroy(HWND window, Toolbar& bar)
{
  KillTimer(window, TOOLTIP_TIMER);
  hide_tooltip(bar);
  if (bar.menu)
    DestroyMenu(bar.menu);
  bar.menu = nullptr;
}

LRESULT CALLBACK toolbar_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  Toolbar* bar = user::record_of<Toolbar>(window);
  if (!bar)
    return DefWindowProcW(window, message, wParam, lParam);
  // The push logic sees every message first. When it takes one, a command or a menu may have ended
  // the toolbar, so the procedure returns without using `bar` again.
  if (on_push_message(window, *bar, message, wParam, lParam))
    return 0;
  switch (message) {
  case WM_PAINT:
    paint(window, *bar);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_TIMER:
    if (wParam == TOOLTIP_TIMER)
      on_timer(window, *bar);
    return 0;
  case WM_NCDESTROY:
    on_destroy(window, *bar);
    return 0;
  default:
    return toolbar_message(window, *bar, message, wParam, lParam);
  }
}

}

ControlClass toolbar_class() { return { toolbar_procedure, user::make_record<Toolbar> }; }

// The toolbar takes over the menu and destroys the one it had. Setting the same menu again must
// not destroy it, hence the comparison. Without a toolbar record nothing is taken and the menu
// remains the caller's.
void set_toolbar_menu(HWND toolbar, HMENU menu)
{
  if (Toolbar* bar = user::record_of<Toolbar>(toolbar)) {
    if (bar->menu && bar->menu != menu)
      DestroyMenu(bar->menu);
    bar->menu = menu;
  }
}

// An index out of range and a button without a tooltip give the same empty answer.
std::optional<std::u16string> toolbar_tooltip_text(HWND toolbar, int index)
{
  Toolbar* bar = user::record_of<Toolbar>(toolbar);
  if (!bar || index < 0 || size_t(index) >= bar->tooltips.size())
    return std::nullopt;
  return bar->tooltips[size_t(index)];
}

HWND toolbar_tooltip(HWND toolbar)
{
  Toolbar* bar = user::record_of<Toolbar>(toolbar);
  return bar ? bar->tooltip : nullptr;
}

}

int CommandBar_AddBitmap(HWND hwndCB, HINSTANCE hInst, int idBitmap, int iNumImages, int iImageWidth, int iImageHeight)
try {
  if (!IsWindow(hwndCB) || iNumImages <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The answer is not needed: a toolbar that already has images keeps its size, and the new images
  // are then cut at that size.
  SendMessageW(hwndCB, TB_SETBITMAPSIZE, 0, MAKELONG(iImageWidth, iImageHeight));
  // SendMessageW returns after the bitmap has been read, so this can stay on the stack. The result
  // is the index of the first new image, or -1.
  TBADDBITMAP added { hInst, UINT_PTR(idBitmap) };
  return int(SendMessageW(hwndCB, TB_ADDBITMAP, WPARAM(iNumImages), LPARAM(&added)));
} catch (...) {
  // Exceptions must not leave a Win32-style function, so they become its failure value.
  return platform::api_failure<int>(-1);
}
