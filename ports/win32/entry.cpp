// The process entry on desktop Windows: the common controls the handheld's
// shell always has are registered, then the program's own WinMain runs with
// the wide command line.
#include "platform/win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand)
{
  INITCOMMONCONTROLSEX controls {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  return WinMain(instance, previousInstance, commandLine, showCommand);
}
