#include "commands/help.h"

#include "platform/win32.h"

void ShowHelp()
{
  // The viewer may write into its command line, so it gets a copy.
  WCHAR commandLine[] = TEXT("file:Vitrelo.htm");
  CreateProcessW(TEXT("\\Windows\\PegHelp.exe"), commandLine, NULL, NULL, FALSE, 0, NULL, NULL, NULL, NULL);
}
