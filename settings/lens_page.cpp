/*
 * Moves lens size, zoom, border and docking between LensSettings and the Lens page's controls.
 * InitLensPage shows the stored values, and ReadLensPage takes them back and saves them when the
 * page is left. In between, clicks change only the controls, except that restoring the defaults
 * writes LensSettings at once. The chosen docking button is marked by its pushed state
 * (BM_SETSTATE), not by a check mark, so this code has to clear the others itself.
 */
#include "settings/lens_page.h"

#include "lens/lens_state.h"
#include "res/resource.h"
#include "settings/settings.h"

namespace {

constexpr int SLIDER_MAX = 100;
constexpr int RADIO_COUNT = 4;
constexpr int32_t ZOOM_MIN = 1;
constexpr int32_t ZOOM_MAX = 5;

// Takes 64 bits so that an oversized value is limited before it is narrowed.
int32_t ClampToSlider(int64_t position)
{
  return int32_t(position < 0 ? 0 : position > SLIDER_MAX ? SLIDER_MAX : position);
}

// Rounds down to whole percent: 100 of 240 gives 41, and 500 of 240 gives 208, limited to 100. A
// screen size of 0 or less gives 0 instead of a division by zero.
int32_t Percentage(int32_t size, int32_t screenSize)
{
  if (screenSize <= 0)
    return 0;
  return ClampToSlider(int64_t(size) * SLIDER_MAX / screenSize);
}

// Relies on the four radio ids being consecutive, 1005 to 1008, in the order of the docking values
// 0 to 3.
int Radio(int i) { return IDC_DOCK_TOP_BOTTOM + i; }

void ClearRadioHighlights(HWND page)
{
  for (int i = 0; i < RADIO_COUNT; ++i)
    SendDlgItemMessageW(page, Radio(i), BM_SETSTATE, FALSE, 0);
}

// Leaves no radio button highlighted, so until one is tapped ReadLensPage finds no new placement.
void OnDockingClicked(HWND page)
{
  LRESULT docked = SendDlgItemMessageW(page, IDC_DOCKING, BM_GETCHECK, 0, 0);
  ClearRadioHighlights(page);
  for (int i = 0; i < RADIO_COUNT; ++i)
    EnableWindow(GetDlgItem(page, Radio(i)), docked ? TRUE : FALSE);
}

// Resets all seven options in memory, the Control page's two included; the registry follows at the
// next SaveSettings.
void OnRestoreDefaults(HWND page)
{
  SetDefaultSettings();
  InitLensPage(page);
}

void OnRadioClicked(HWND page, int id)
{
  ClearRadioHighlights(page);
  SendDlgItemMessageW(page, id, BM_SETSTATE, TRUE, 0);
}

void OnCommand(HWND page, WPARAM wParam)
{
  if (HIWORD(wParam) != BN_CLICKED)
    return;
  int id = LOWORD(wParam);
  if (id == IDC_DOCKING)
    OnDockingClicked(page);
  else if (id == IDC_RESTORE_DEFAULTS)
    OnRestoreDefaults(page);
  else if (id >= Radio(0) && id < Radio(RADIO_COUNT))
    OnRadioClicked(page, id);
}

// The list's position of a zoom of 1 to 5; none (-1) for any other.
WPARAM ZoomPosition(int32_t zoom)
{
  return zoom >= ZOOM_MIN && zoom <= ZOOM_MAX ? WPARAM(zoom - ZOOM_MIN) : WPARAM(-1);
}

// With nothing selected (a stored zoom outside 1 to 5), the stored zoom is
// brought within 1 to 5, so the lens never divides by 0.
int32_t ZoomFromList(LRESULT position, int32_t previous)
{
  if (position >= 0 && position <= ZOOM_MAX - ZOOM_MIN)
    return int32_t(position) + ZOOM_MIN;
  return previous < ZOOM_MIN ? ZOOM_MIN : previous > ZOOM_MAX ? ZOOM_MAX : previous;
}

}

int32_t WidthSliderPosition(int32_t lensWidth, int32_t screenWidth) { return Percentage(lensWidth, screenWidth); }

// The height scale runs backwards, with the full screen height at position 0: 80 of 320 is 25
// percent and gives position 75. HeightFromSlider turns it round again, (100 - 75) * 320 / 100 =
// 80.
int32_t HeightSliderPosition(int32_t lensHeight, int32_t screenHeight)
{
  return SLIDER_MAX - Percentage(lensHeight, screenHeight);
}

// Steps are whole percent, so a size need not come back exactly: 100 of 240 is shown as 41, which
// reads back as 98.
int32_t WidthFromSlider(int32_t position, int32_t screenWidth)
{
  return int32_t(int64_t(ClampToSlider(position)) * screenWidth / SLIDER_MAX);
}

int32_t HeightFromSlider(int32_t position, int32_t screenHeight)
{
  return int32_t(int64_t(SLIDER_MAX - ClampToSlider(position)) * screenHeight / SLIDER_MAX);
}

void InitLensPage(HWND page)
{
  static const LPCWSTR ZOOM_NAMES[] = { TEXT("1"), TEXT("2"), TEXT("3"), TEXT("4"), TEXT("5") };
  // This also runs after the defaults are restored; without the reset the list would hold each
  // zoom twice.
  SendDlgItemMessageW(page, IDC_ZOOM_LIST, CB_RESETCONTENT, 0, 0);
  for (LPCWSTR name : ZOOM_NAMES)
    SendDlgItemMessageW(page, IDC_ZOOM_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessageW(page, IDC_ZOOM_LIST, CB_SETCURSEL, ZoomPosition(LensSettings.zoom), 0);

  SendDlgItemMessageW(page, IDC_BORDER, BM_SETCHECK, WPARAM(LensSettings.border), 0);

  // Low word minimum, high word maximum. The range is set before the position because a trackbar
  // keeps its position within its range.
  LPARAM range = MAKELONG(0, SLIDER_MAX);
  SendDlgItemMessageW(page, IDC_WIDTH_SLIDER, TBM_SETRANGE, TRUE, range);
  SendDlgItemMessageW(page, IDC_WIDTH_SLIDER, TBM_SETPOS, TRUE,
      WidthSliderPosition(LensSettings.lensWidth, LensState.screenWidth));
  SendDlgItemMessageW(page, IDC_HEIGHT_SLIDER, TBM_SETRANGE, TRUE, range);
  SendDlgItemMessageW(page, IDC_HEIGHT_SLIDER, TBM_SETPOS, TRUE,
      HeightSliderPosition(LensSettings.lensHeight, LensState.screenHeight));

  // Values 0 to 3 each name a radio button; from 4 up the lens is not docked.
  bool docked = LensSettings.docking < 4;
  SendDlgItemMessageW(page, IDC_DOCKING, BM_SETCHECK, docked ? 1 : 0, 0);
  ClearRadioHighlights(page);
  for (int i = 0; i < RADIO_COUNT; ++i) {
    HWND radio = GetDlgItem(page, Radio(i));
    EnableWindow(radio, docked ? TRUE : FALSE);
    SendMessageW(radio, BM_SETSTATE, docked && i == LensSettings.docking ? TRUE : FALSE, 0);
  }
}

void ReadLensPage(HWND page)
{
  LensSettings.zoom = ZoomFromList(SendDlgItemMessageW(page, IDC_ZOOM_LIST, CB_GETCURSEL, 0, 0), LensSettings.zoom);
  LensSettings.border = int32_t(SendDlgItemMessageW(page, IDC_BORDER, BM_GETCHECK, 0, 0));
  LensSettings.lensWidth = WidthFromSlider(
      int32_t(SendDlgItemMessageW(page, IDC_WIDTH_SLIDER, TBM_GETPOS, 0, 0)), LensState.screenWidth);
  LensSettings.lensHeight = HeightFromSlider(
      int32_t(SendDlgItemMessageW(page, IDC_HEIGHT_SLIDER, TBM_GETPOS, 0, 0)), LensState.screenHeight);
  // With docking checked but no button highlighted, the loop stores nothing and the earlier value
  // stays.
  if (SendDlgItemMessageW(page, IDC_DOCKING, BM_GETCHECK, 0, 0)) {
    for (int i = 0; i < RADIO_COUNT; ++i)
      if (SendDlgItemMessageW(page, Radio(i), BM_GETSTATE, 0, 0))
        LensSettings.docking = i;
  } else {
    LensSettings.docking = DockFloating;
  }
  SaveSettings();
}

INT_PTR CALLBACK LensPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_INITDIALOG:
    InitLensPage(page);
    return TRUE;
  case WM_NOTIFY:
    if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_KILLACTIVE)
      ReadLensPage(page);
    return FALSE;
  case WM_COMMAND:
    OnCommand(page, wParam);
    return FALSE;
  default:
    return FALSE;
  }
}
