// Where the lens lies for an anchor: pure integer arithmetic, no platform call.
#pragma once

#include "lens/lens_state.h"

RECT ComputeLensRect(int32_t x, int32_t y, int32_t docking, int32_t lensWidth, int32_t lensHeight,
    int32_t screenWidth, int32_t screenHeight, const RECT& current);
