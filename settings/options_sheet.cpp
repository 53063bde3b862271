/*
 * Builds the two-page Options sheet and runs it until the user closes it. PropertySheetW returns
 * only then, so the page array and header can live on the stack. The page procedures store the
 * settings themselves; the callback only answers the sheet's questions and lays out its window
 * once it exists.
 */
#include "settings/options_sheet.h"

#include "app/app_state.h"
#include "lens/lens_state.h"
#include "res/resource.h"
#include "settings/control_page.h"
#include "settings/lens_page.h"

namespace {

constexpr int SHEET_TAB_CONTROL = 0x3020;
constexpr int SHEET_VERSION = 0x20C;
const WCHAR LINK_TEXT[] = TEXT("Help file available <file:\\Windows\\Vitrelo.htm{here}>.");

PROPSHEETPAGEW MakePage(int templateId, DLGPROC procedure)
{
  PROPSHEETPAGEW page = {};
  page.dwSize = sizeof(page);
  page.dwFlags = 0;
  page.hInstance = AppState.instance;
  page.pszTemplate = MAKEINTRESOURCEW(templateId);
  page.pfnDlgProc = procedure;
  return page;
}

void OnSheetInitialized(HWND sheet)
{
  HWND tabs = GetDlgItem(sheet, SHEET_TAB_CONTROL);
  // Adds to the style read back from the control, so its other style bits survive.
  SetWindowLongW(tabs, GWL_STYLE, GetWindowLongW(tabs, GWL_STYLE) | TCS_BOTTOM);
  MoveWindow(sheet, 0, MENU_BAR_HEIGHT, LensState.screenWidth, LensState.screenHeight, TRUE);
  SetForegroundWindow(sheet);
  SHFullScreen(sheet, SHFS_HIDESIPBUTTON);
}

}

void ShowOptionsSheet()
{
  PROPSHEETPAGEW pages[2] = {
    MakePage(IDD_LENS_PAGE, LensPageProc),
    MakePage(IDD_CONTROL_PAGE, ControlPageProc),
  };
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of page structures, and without
  // PSH_USECALLBACK pfnCallback would be ignored.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE;
  header.hwndParent = AppState.mainWindow;
  header.hInstance = AppState.instance;
  header.pszCaption = TEXT("Options");
  header.nPages = 2;
  header.nStartPage = 0;
  header.ppsp = pages;
  header.pfnCallback = OptionsSheetCallback;
  PropertySheetW(&header);
}

int CALLBACK OptionsSheetCallback(HWND sheet, UINT message, LPARAM lParam)
{
  switch (message) {
  case PSCB_INITIALIZED:
    OnSheetInitialized(sheet);
    return 1;
  case PSCB_GETVERSION:
    return SHEET_VERSION;
  case PSCB_GETLINKTEXT: {
    LPWSTR buffer = reinterpret_cast<LPWSTR>(lParam);
    // The count comes from the whole array, so the terminator is copied too.
    for (size_t i = 0; i < sizeof(LINK_TEXT) / sizeof(WCHAR); ++i)
      buffer[i] = LINK_TEXT[i];
    return 0;
  }
  default:
    return 1;
  }
}
