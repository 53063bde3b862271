// SHFullScreen on the desktop: hiding the task bar makes the window a bare
// topmost pop-up (no caption, no frame), so that, moved to the screen's
// size, it covers the desktop's task bar as the handheld's full-screen
// window covers the shell's; showing it gives the window its own styles
// back. The window keeps its styles in two properties while it is bare.
#include "platform/win32.h"

namespace {

constexpr wchar_t BARE[] = L"Vitrelo.FullScreen";
constexpr wchar_t SAVED_STYLE[] = L"Vitrelo.FullScreen.Style";
constexpr wchar_t SAVED_EX_STYLE[] = L"Vitrelo.FullScreen.ExStyle";

constexpr LONG_PTR FRAME_STYLES = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr LONG_PTR FRAME_EX_STYLES = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;

constexpr UINT RESTYLE = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED;

HANDLE as_property(LONG_PTR value) { return reinterpret_cast<HANDLE>(value); }
LONG_PTR from_property(HANDLE value) { return reinterpret_cast<LONG_PTR>(value); }

void make_bare(HWND window)
{
  if (GetPropW(window, BARE))
    return;
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetPropW(window, BARE, as_property(1));
  SetPropW(window, SAVED_STYLE, as_property(style));
  SetPropW(window, SAVED_EX_STYLE, as_property(exStyle));
  SetWindowLongPtrW(window, GWL_STYLE, (style & ~FRAME_STYLES) | WS_POPUP);
  SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle & ~FRAME_EX_STYLES);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, RESTYLE);
}

// The styles come back as they are now for WS_VISIBLE and WS_DISABLED.
void restore_frame(HWND window)
{
  if (!RemovePropW(window, BARE))
    return;
  constexpr LONG_PTR CURRENT = WS_VISIBLE | WS_DISABLED;
  LONG_PTR now = GetWindowLongPtrW(window, GWL_STYLE);
  LONG_PTR style = (from_property(RemovePropW(window, SAVED_STYLE)) & ~CURRENT) | (now & CURRENT);
  SetWindowLongPtrW(window, GWL_STYLE, style);
  SetWindowLongPtrW(window, GWL_EXSTYLE, from_property(RemovePropW(window, SAVED_EX_STYLE)));
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, RESTYLE);
}

}

BOOL WINAPI SHFullScreen(HWND window, DWORD state)
{
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Hiding wins when both are given, as on the handheld.
  if (state & SHFS_HIDETASKBAR)
    make_bare(window);
  else if (state & SHFS_SHOWTASKBAR)
    restore_frame(window);
  return TRUE;
}
