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
#define IDM_CAPTURE 40009
