// The platform API: the only header the program includes.
// Declarations keep the platform's names and numeric values.
#pragma once

#include "win32/types.h"
#include "win32/gdi.h"
#include "win32/user.h"
#include "win32/shell.h"
#include "win32/registry.h"
#include "win32/resources.h"
#include "win32/kernel.h"
#include "win32/dialogs.h"
#include "win32/menus.h"
#include "win32/toolbar.h"
#include "win32/commdlg.h"
#include "win32/commctrl.h"
