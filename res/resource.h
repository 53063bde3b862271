// Numbers of the program's resources and commands, shared by vitrelo.rc and
// the program's sources.
#pragma once

// Strings
#define IDS_TITLE 1
#define IDS_CLASS_NAME 3
#define IDS_TOOLS 104

// Icon group: one 32 x 32 and one 16 x 16 image, 256 colours each
#define IDI_VITRELO 101

// Accelerator table
#define IDR_ACCELERATORS 3

// Dialog templates
#define IDD_ABOUT 103

// Commands (1, IDOK, ends the program)
#define IDM_ABOUT 40003

// The menu bar: menu 102 (the Tools menu) and its description, RCDATA 102
#define IDR_MENU_BAR 102
// Bitmap: the menu bar's image strip, three 16 x 16 images of 16 colours
#define IDB_MENU_BAR_IMAGES 104

// Commands of the menu bar and the Tools menu
#define IDM_TOOLS 40001
#define IDM_OPTIONS 40005
#define IDM_CAPTURE 40009

// Dialogs: the pages of the Options sheet
#define IDD_LENS_PAGE 105
#define IDD_CONTROL_PAGE 106

// Controls of the Lens page
#define IDC_WIDTH_SLIDER 1001
#define IDC_HEIGHT_SLIDER 1002
#define IDC_BORDER 1003
#define IDC_ZOOM_LIST 1004
#define IDC_DOCK_TOP_BOTTOM 1005
#define IDC_DOCK_LEFT_RIGHT 1006
#define IDC_DOCK_TOP_BOTTOM_SIZE 1007
#define IDC_DOCK_LEFT_RIGHT_SIZE 1008
#define IDC_DOCKING 1009
#define IDC_RESTORE_DEFAULTS 1011
// Controls of the Control page
#define IDC_BUTTON_LIST 1004
#define IDC_TAP_AND_HOLD 1010
