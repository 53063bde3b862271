/*
 * Gives a dialog a caption in a separate topmost popup window across the top of the screen.
 * attach_dialog_caption creates the window with a Caption record that names the dialog;
 * caption_procedure finds that record for each message, lets the push tracker see it first when
 * there is an OK button, and paints the rest. Title and button style are read from the dialog at
 * each use, so a repaint is enough to show a change.
 */
#include "platform/shell/dialog_caption.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/controls/push_tracker.h"
#include "platform/device/device.h"
#include "platform/shell/layout.h"
#include "platform/user/window_tree.h"
#include "platform/win32.h"

#include <memory>

namespace shell {
namespace {

constexpr const WCHAR* CAPTION_CLASS = u"ShellDialogCaption";
constexpr int TITLE_LEFT = 6;
// The task bar's colours.
constexpr COLORREF CAPTION_COLOR = RGB(0x10, 0x2A, 0x58);
constexpr COLORREF CAPTION_TEXT_COLOR = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF OK_PRESSED_COLOR = RGB(0x50, 0x70, 0xB0);
constexpr int OK_WIDTH = 26;
constexpr int OK_HEIGHT = 18;

// Travels with the caption window as its record. The dialog is the window's owner and is only
// referred to; the tracker holds the state of a press on the OK button between messages.
struct Caption : user::WindowRecord {
  explicit Caption(HWND owner)
      : dialog(owner)
  {
  }
  HWND dialog { nullptr };
  controls::PushTracker ok;
};

bool has_ok_button(HWND dialog) { return GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN; }

// An outlined button with the word in it; filled while pressed.
void draw_ok_button(HDC dc, const RECT& box, bool pressed)
{
  if (pressed)
    controls::fill(dc, box, OK_PRESSED_COLOR);
  controls::frame(dc, box, CAPTION_TEXT_COLOR, 1);
  RECT text = box;
  DrawTextW(dc, u"OK", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The title in the caption's bold type at the left, the OK button at the right.
void paint_caption(HWND window, const Caption& caption)
{
  controls::ControlPaint painting(window, controls::bar_font());
  HDC dc = painting.dc();
  RECT client = painting.client();
  controls::fill(dc, client, CAPTION_COLOR);
  SetTextColor(dc, CAPTION_TEXT_COLOR);
  // A longer title is cut to 127 characters and the terminator.
  WCHAR title[128] {};
  GetWindowTextW(caption.dialog, title, 128);
  RECT ok = caption_ok_button_rect(client.right);
  // The title stops short of the button when there is one, so long text is clipped and does not
  // run under it.
  RECT text { TITLE_LEFT, 0, has_ok_button(caption.dialog) ? ok.left - TITLE_LEFT : client.right - TITLE_LEFT,
    client.bottom };
  DrawTextW(dc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (has_ok_button(caption.dialog))
    draw_ok_button(dc, ok, caption.ok.pressed());
}

// Takes client coordinates. Right and bottom edges are outside, as is usual for a RECT.
bool on_ok_button(HWND window, POINT point)
{
  RECT client {};
  GetClientRect(window, &client);
  RECT box = caption_ok_button_rect(client.right);
  return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

LRESULT CALLBACK caption_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A window without the record gets default handling, since everything below needs the dialog.
  Caption* found = user::record_of<Caption>(window);
  if (!found)
    return DefWindowProcW(window, message, wParam, lParam);
  Caption& caption = *found;
  if (has_ok_button(caption.dialog)) {
    auto hits = [window](POINT point) { return on_ok_button(window, point); };
    controls::PushResult pushed = controls::handle_push(window, caption.ok, message, wParam, lParam, { hits });
    // Posted, not sent: the dialog may close on IDOK, which destroys this owned window too, and
    // that must not happen while its own procedure is still running.
    if (pushed == controls::PushResult::Clicked)
      PostMessageW(caption.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    if (pushed != controls::PushResult::NotTaken)
      return 0;
  }
  switch (message) {
  case WM_PAINT:
    paint_caption(window, caption);
    return 0;
  case WM_ERASEBKGND:
    // Painting fills the whole client area, so a separate erase would only flicker.
    return 1;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    // Stylus messages that the button did not take end here, as do all of them when there is no
    // button.
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

// Painting and hit testing both use this rectangle, so they cannot drift apart. A caption 240 wide
// has its button from x 210 to 236, centred vertically in the strip.
RECT caption_ok_button_rect(int caption_width)
{
  int top = (TASK_BAR_HEIGHT - OK_HEIGHT) / 2;
  return RECT { caption_width - OK_WIDTH - 4, top, caption_width - 4, top + OK_HEIGHT };
}

// Goes through the top-level windows; those without a Caption record are passed over, so the
// answer needs no table of its own.
HWND dialog_caption_of(HWND dialog)
{
  for (HWND window : user::tree().top_level()) {
    const Caption* caption = user::record_of<Caption>(window);
    if (caption && caption->dialog == dialog)
      return window;
  }
  return nullptr;
}

void attach_dialog_caption(HWND dialog)
{
  if (HWND existing = dialog_caption_of(dialog)) {
    // The dialog's title or style may have changed since the caption was made.
    InvalidateRect(existing, nullptr, FALSE);
    return;
  }
  controls::register_class(CAPTION_CLASS, caption_procedure);
  int width = device::config().width;
  // The record is in place before the window's first message.
  HWND window = user::create_window_with_record(std::make_unique<Caption>(dialog), WS_EX_TOPMOST | WS_EX_NOACTIVATE,
      CAPTION_CLASS, u"", WS_POPUP, 0, 0, width, TASK_BAR_HEIGHT, dialog, nullptr, nullptr, nullptr);
  if (!window)
    return;
  // Shown without activation, so the dialog keeps the focus.
  ShowWindow(window, SW_SHOWNA);
}

}
