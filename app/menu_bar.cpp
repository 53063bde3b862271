#include "app/menu_bar.h"

#include "app/app_state.h"
#include "res/resource.h"

namespace {

constexpr int TOOLTIP_COUNT = 4;
constexpr int BUTTON_COUNT = 3;
constexpr int IMAGE_COUNT = 3;
constexpr int IMAGE_SIZE = 16;

// In button order; the "Tools" button has none. The first text ends in a blank.
LPCWSTR TooltipList[TOOLTIP_COUNT] = {
  NULL,
  TEXT("General Setting "),
  TEXT("Capture Full Screen"),
  TEXT("About"),
};

TBBUTTON ButtonList[BUTTON_COUNT] = {
  { 0, IDM_OPTIONS, TBSTATE_ENABLED, TBSTYLE_BUTTON, { 0, 0 }, 0, -1 },
  { 1, IDM_CAPTURE, TBSTATE_ENABLED, TBSTYLE_BUTTON, { 0, 0 }, 0, -1 },
  { 2, IDM_ABOUT, TBSTATE_ENABLED, TBSTYLE_BUTTON, { 0, 0 }, 0, -1 },
};

}

HWND CreateMenuBar(HWND owner)
{
  SHMENUBARINFO info {};
  info.cbSize = sizeof(info);
  info.hwndParent = owner;
  info.dwFlags = 0;
  info.nToolBarId = IDR_MENU_BAR;
  info.hInstRes = AppState.instance;
  info.nBmpId = 0;
  info.cBmpImages = 0;
  if (!SHCreateMenuBar(&info))
    return NULL;
  HWND menuBar = info.hwndMB;
  // The tooltips go first; the buttons name images 0 to 2 directly.
  SendMessageW(menuBar, TB_SETTOOLTIPS, TOOLTIP_COUNT, reinterpret_cast<LPARAM>(TooltipList));
  CommandBar_AddBitmap(menuBar, AppState.instance, IDB_MENU_BAR_IMAGES, IMAGE_COUNT, IMAGE_SIZE, IMAGE_SIZE);
  SendMessageW(menuBar, TB_ADDBUTTONSW, BUTTON_COUNT, reinterpret_cast<LPARAM>(ButtonList));
  return menuBar;
}
