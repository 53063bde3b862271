#include "platform/shell/dialog_caption.h"

#include "platform/controls/push_tracker.h"
#include "platform/shell/canvas.h"
#include "platform/shell/font.h"
#include "platform/shell/layout.h"
#include "platform/shell/paint_picture.h"
#include "platform/win32.h"

#include <map>
#include <string>

namespace shell {
namespace {

constexpr const WCHAR* CAPTION_CLASS = u"ShellDialogCaption";
// The task bar's Start flag stays in view left of the caption.
constexpr int CAPTION_LEFT = 20;
constexpr uint32_t CAPTION_COLOR = 0x102A58;
constexpr uint32_t CAPTION_TEXT_COLOR = 0xFFFFFF;
constexpr uint32_t OK_PRESSED_COLOR = 0x5070B0;
constexpr int OK_WIDTH = 26;
constexpr int OK_HEIGHT = 18;

struct Caption {
  HWND dialog { nullptr };
  controls::PushTracker ok;
};

std::map<HWND, Caption>& captions()
{
  static std::map<HWND, Caption> table;
  return table;
}

bool has_ok_button(HWND dialog) { return GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN; }

std::string caption_text(HWND dialog)
{
  WCHAR title[64] {};
  GetWindowTextW(dialog, title, 64);
  std::string text;
  for (const WCHAR* unit = title; *unit; ++unit)
    text.push_back(*unit < 0x80 ? char(*unit) : '?');
  return text;
}

// An outlined round-cornered button with the word in it; filled while pressed.
void draw_ok_button(Canvas& canvas, const RECT& box, bool pressed)
{
  int width = box.right - box.left, height = box.bottom - box.top;
  if (pressed)
    canvas.fill_rect(box.left + 1, box.top + 1, width - 2, height - 2, OK_PRESSED_COLOR);
  canvas.fill_rect(box.left + 2, box.top, width - 4, 1, CAPTION_TEXT_COLOR);
  canvas.fill_rect(box.left + 2, box.bottom - 1, width - 4, 1, CAPTION_TEXT_COLOR);
  canvas.fill_rect(box.left, box.top + 2, 1, height - 4, CAPTION_TEXT_COLOR);
  canvas.fill_rect(box.right - 1, box.top + 2, 1, height - 4, CAPTION_TEXT_COLOR);
  canvas.set_pixel(box.left + 1, box.top + 1, CAPTION_TEXT_COLOR);
  canvas.set_pixel(box.right - 2, box.top + 1, CAPTION_TEXT_COLOR);
  canvas.set_pixel(box.left + 1, box.bottom - 2, CAPTION_TEXT_COLOR);
  canvas.set_pixel(box.right - 2, box.bottom - 2, CAPTION_TEXT_COLOR);
  int text_x = box.left + (width - text_width("OK", 1)) / 2;
  canvas.draw_text(text_x, box.top + (height - GLYPH_HEIGHT) / 2, "OK", CAPTION_TEXT_COLOR, 1);
}

void paint_caption(HWND window, const Caption& caption)
{
  RECT client {};
  GetClientRect(window, &client);
  Canvas canvas(client.right, client.bottom, CAPTION_COLOR);
  canvas.draw_text(2, (TASK_BAR_HEIGHT - GLYPH_HEIGHT) / 2, caption_text(caption.dialog), CAPTION_TEXT_COLOR, 1);
  if (has_ok_button(caption.dialog))
    draw_ok_button(canvas, caption_ok_button_rect(client.right), caption.ok.pressed());
  PAINTSTRUCT paint {};
  HDC dc = BeginPaint(window, &paint);
  paint_picture(dc, canvas);
  EndPaint(window, &paint);
}

bool on_ok_button(HWND window, LPARAM position)
{
  RECT client {};
  GetClientRect(window, &client);
  RECT box = caption_ok_button_rect(client.right);
  int x = short(LOWORD(position)), y = short(HIWORD(position));
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

void on_stylus(HWND window, Caption& caption, UINT message, LPARAM position)
{
  if (!has_ok_button(caption.dialog))
    return;
  bool inside = on_ok_button(window, position);
  controls::Change change = controls::Change::None;
  if (message == WM_LBUTTONDOWN && inside)
    change = caption.ok.stylus_down(window);
  else if (message == WM_MOUSEMOVE)
    change = caption.ok.stylus_move(inside);
  else if (message == WM_LBUTTONUP) {
    bool clicked = caption.ok.stylus_up(window, inside);
    InvalidateRect(window, nullptr, FALSE);
    if (clicked)
      PostMessageW(caption.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return;
  }
  if (change == controls::Change::Look)
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK caption_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto found = captions().find(window);
  if (found == captions().end())
    return DefWindowProcW(window, message, wParam, lParam);
  Caption& caption = found->second;
  switch (message) {
  case WM_PAINT:
    paint_caption(window, caption);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    on_stylus(window, caption, message, lParam);
    return 0;
  case WM_NCDESTROY:
    captions().erase(window);
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

void ensure_caption_class()
{
  WNDCLASSW description {};
  description.lpfnWndProc = caption_procedure;
  description.lpszClassName = CAPTION_CLASS;
  RegisterClassW(&description); // fails harmlessly when it exists
}

}

RECT caption_ok_button_rect(int caption_width)
{
  int top = (TASK_BAR_HEIGHT - OK_HEIGHT) / 2;
  return RECT { caption_width - OK_WIDTH - 4, top, caption_width - 4, top + OK_HEIGHT };
}

HWND dialog_caption_of(HWND dialog)
{
  for (const auto& [window, caption] : captions())
    if (caption.dialog == dialog && IsWindow(window))
      return window;
  return nullptr;
}

void attach_dialog_caption(HWND dialog)
{
  if (HWND existing = dialog_caption_of(dialog)) {
    InvalidateRect(existing, nullptr, FALSE);
    return;
  }
  std::erase_if(captions(), [](const auto& entry) { return !IsWindow(entry.first); });
  ensure_caption_class();
  int width = GetDeviceCaps(nullptr, 8 /* HORZRES */);
  // The record is in place before the window's first message.
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, CAPTION_CLASS, u"", WS_POPUP, CAPTION_LEFT, 0,
      width - CAPTION_LEFT, TASK_BAR_HEIGHT, dialog, nullptr, nullptr, nullptr);
  if (!window)
    return;
  captions()[window].dialog = dialog;
  ShowWindow(window, SW_SHOWNA);
}

}
