#include "app/menu_bar.h"

// The shell's menu bar does not exist on this device yet: the program runs
// without one, reaching its commands through the accelerators.
HWND CreateMenuBar(HWND)
{
  return NULL;
}
