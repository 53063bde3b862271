// The shared state of the screen and the lens.
#pragma once

#include "platform/win32.h"

// Placement modes of the lens: the value of the `docking` setting.
enum DockMode : int32_t {
  DockTopBottom = 0,
  DockLeftRight = 1,
  DockFloating = 9,
};

// Lens rectangles include all four edges: right - left + 1 pixels wide.
struct LensStateRecord {
  int32_t stylusDown;
  int32_t screenWidth;
  int32_t screenHeight;
  RECT lens;
  RECT previousLens;
  int32_t anchorX;
  int32_t anchorY;
  int32_t keyX;
  int32_t keyY;
  int32_t lensShown; // 1 once a lens has been drawn: a repaint draws it again
};

extern LensStateRecord LensState;
