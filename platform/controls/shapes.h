// Small shapes the controls draw, made of filled rows so that they look the
// same on every screen format: a disc, a ring, a check mark, a triangle.
#pragma once

#include "platform/win32.h"

namespace controls {

// A disc filling the square box (an odd side gives a symmetric shape).
void fill_disc(HDC dc, const RECT& box, COLORREF color);
// A one-pixel ring on the edge of the box's disc.
void ring(HDC dc, const RECT& box, COLORREF color);
// A tick inside the box, two pixels thick.
void check_mark(HDC dc, const RECT& box, COLORREF color);

enum class Pointing { Up, Down, Left, Right };
// A filled triangle inside the box whose point goes the given way.
void fill_triangle(HDC dc, const RECT& box, Pointing pointing, COLORREF color);

// Text extent of a string in the font selected into the dc.
SIZE text_size(HDC dc, LPCWSTR text);

}
