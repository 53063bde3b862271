// The Options sheet's Lens page (dialog 105): lens width and height,
// magnification, border and placement.
#pragma once

#include "platform/win32.h"

INT_PTR CALLBACK LensPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void InitLensPage(HWND page);
void ReadLensPage(HWND page);

// The sliders' positions for a size and back, on a scale of 0 to 100 of the
// screen's size: formed in 64 bits and kept within the scale, so that no
// hand-edited size overflows or leaves the range.
int32_t WidthSliderPosition(int32_t lensWidth, int32_t screenWidth);
int32_t HeightSliderPosition(int32_t lensHeight, int32_t screenHeight);
int32_t WidthFromSlider(int32_t position, int32_t screenWidth);
int32_t HeightFromSlider(int32_t position, int32_t screenHeight);
