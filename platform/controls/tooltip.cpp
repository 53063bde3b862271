/*
 * Shows a text in a small pop-up window of its own. Showing registers the window class, measures
 * the text, picks a place by the anchor and creates the window with a record that holds the text.
 * The window procedure paints from that record, and the text query reads the same one.
 */
#include "platform/controls/tooltip.h"

#include "platform/controls/look.h"
#include "platform/device/device.h"

#include "platform/user/window_record.h"

#include <algorithm>
#include <memory>
#include <string>

namespace controls {
namespace {

constexpr const WCHAR* TOOLTIP_CLASS = u"tooltips_class32";
constexpr int PADDING = 3;
constexpr int GAP = 2; // between the tooltip and its anchor

// Holds its own copy of the text, so the caller's view need not outlive the call.
struct Tooltip : user::WindowRecord {
  explicit Tooltip(std::u16string_view shown)
      : text(shown)
  {
  }
  std::u16string text;
};

LRESULT CALLBACK tooltip_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT: {
    ControlPaint painting(window, nullptr);
    fill(painting.dc(), painting.client(), COLORS.tooltip_face);
    frame(painting.dc(), painting.client(), COLORS.frame, 1);
    if (const Tooltip* tooltip = user::record_of<Tooltip>(window)) {
      SetTextColor(painting.dc(), COLORS.text);
      RECT text = painting.client();
      // DT_NOPREFIX shows an ampersand as it is; DT_VCENTER works only together with
      // DT_SINGLELINE.
      DrawTextW(painting.dc(), tooltip->text.c_str(), int(tooltip->text.size()), &text,
          DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    return 0;
  }
  case WM_ERASEBKGND:
    // Claims the erasing as done, since painting fills the whole client area.
    return 1;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

SIZE text_size(std::u16string_view text) { return text_extent(nullptr, text.data(), int(text.size())); }
}

HWND show_tooltip(HWND owner, std::u16string_view text, const RECT& anchor)
{
  WNDCLASSW description {};
  description.lpfnWndProc = tooltip_procedure;
  description.lpszClassName = TOOLTIP_CLASS;
  RegisterClassW(&description); // refused harmlessly when it exists

  SIZE size = text_size(text);
  int width = int(size.cx) + 2 * PADDING + 2;
  int height = int(size.cy) + 2 * PADDING;
  const device::DeviceConfig& screen = device::config();
  // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not allow;
  // a tooltip wider than the screen starts at 0.
  int x = std::clamp(int(anchor.left), 0, std::max(0, screen.width - width));
  // With a height of 18, an anchor top of 30 gives 10, while 15 gives -5 and so the place below.
  int y = anchor.top - GAP - height;
  if (y < 0)
    y = anchor.bottom + GAP; // no room above: below it
  HWND window = user::create_window_with_record(std::make_unique<Tooltip>(text), WS_EX_TOPMOST | WS_EX_NOACTIVATE,
      TOOLTIP_CLASS, u"", WS_POPUP, x, y, width, height, owner, nullptr, nullptr, nullptr);
  if (!window)
    return nullptr;
  ShowWindow(window, SW_SHOWNA);
  // Paints at once instead of waiting for the next WM_PAINT from the message loop.
  UpdateWindow(window);
  return window;
}

std::u16string tooltip_text(HWND tooltip)
{
  const Tooltip* found = user::record_of<Tooltip>(tooltip);
  return found ? found->text : std::u16string();
}

}
