// The capture: the frozen screen saved as a 24-bit BMP file.
#pragma once

// Asks for a file name with the save dialog and writes the snapshot there.
void CaptureToFile();
