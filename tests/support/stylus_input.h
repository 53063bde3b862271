// The stylus and keys as the device delivers them, for tests that drive
// windows directly or from a ScriptedInput action.
#pragma once

namespace testenv {

// A tap (down and up) at a screen point, and the stylus's single steps.
void tapAt(int x, int y);
void stylusDown(int x, int y);
void stylusMove(int x, int y);
void stylusUp(int x, int y);
// A key pressed and released.
void pressKey(unsigned virtualKey);

}
