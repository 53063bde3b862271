// Drawing the magnified lens on the main window, restoring only the part of
// the old lens that the new one no longer covers.
#pragma once

#include "platform/win32.h"

// Hand-edited settings may hold any 32-bit value. The drawing uses a zoom
// of 1 to MAX_ZOOM and lens sizes of 0 to MAX_LENS_SIZE (more than any
// screen), so no arithmetic overflows and no division by zero happens.
constexpr int32_t MAX_ZOOM = 32;
constexpr int32_t MAX_LENS_SIZE = 1 << 17;

int32_t UsableZoom();
int32_t UsableLensWidth();
int32_t UsableLensHeight();

void UpdateLens(int32_t x, int32_t y, int32_t fullRedraw);
void EraseOldLens(HDC dc);
void DrawLens(HDC dc);
void DrawBorder(HDC dc);

// Draws the shown lens again, after the frozen screen was painted over it
// (within the context's clip); nothing before the first lens.
void RepaintLens(HDC dc);
