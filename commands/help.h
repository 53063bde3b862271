// Help: the platform's help viewer on the program's help document.
#pragma once

// Starts \Windows\PegHelp.exe on "file:Vitrelo.htm"; the result is not
// examined and no handle is kept.
void ShowHelp();
