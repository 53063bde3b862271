/*
 * Draws an enlarged part of the stored screen snapshot on the main window. UpdateLens takes a new
 * anchor point, works out the lens rectangle, restores what the old lens leaves bare, draws the
 * new one and remembers its rectangle for the next erase. RepaintLens draws again from the same
 * state without moving anything. LensState carries the anchor and rectangles between calls, and
 * the snapshot must be filled before any drawing.
 */
#include "lens/drawing.h"

#include "app/app_state.h"
#include "lens/geometry.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "settings/settings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr COLORREF BLACK = 0x000000;
constexpr COLORREF WHITE = 0xFFFFFF;

// A region covering exactly the pixels of an inclusive rectangle.
HRGN RegionOf(const RECT& rect)
{
  // CreateRectRgn leaves out its right and bottom edges: columns 10 to 19 need a right edge of 20.
  return CreateRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
}

bool SameRect(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct StretchOrigin {
  int32_t x;
  int32_t y;
};

// Where the enlarged snapshot starts, lowering the docked anchor so the band
// never shows rows (or columns) past the end of the screen.
bool ComputeStretchOrigin(int32_t z, StretchOrigin* origin)
{
  // Widened so that an anchor times the zoom is worked out in 64 bits.
  int64_t zoom = z;
  switch (LensSettings.docking) {
  // The anchor pixel stays where it is: at zoom 2 and anchor 100 the origin is -100, and pixel 100
  // lands at -100 + 200 = 100.
  case DockFloating:
    *origin = { int32_t((1 - zoom) * LensState.anchorX), int32_t((1 - zoom) * LensState.anchorY) };
    return true;
  case DockTopBottom: {
    // With a screen 320 high, a lens of 100 and zoom 2, the band shows 50 rows, so the anchor
    // stops at 270. Row 270 then lands on the top of the lens.
    int32_t limit = LensState.screenHeight - UsableLensHeight() / z;
    if (LensState.anchorY > limit)
      LensState.anchorY = limit;
    *origin = { int32_t((1 - zoom) * LensState.anchorX), int32_t(LensState.lens.top - LensState.anchorY * zoom) };
    return true;
  }
  case DockLeftRight: {
    int32_t limit = LensState.screenWidth - UsableLensWidth() / z;
    if (LensState.anchorX > limit)
      LensState.anchorX = limit;
    *origin = { int32_t(LensState.lens.left - LensState.anchorX * zoom), int32_t((1 - zoom) * LensState.anchorY) };
    return true;
  }
  // With an unknown docking value DrawLens leaves the picture out.
  default:
    return false;
  }
}

// Rectangle turns a box inside out the right way round, so an outline of a
// lens narrower or lower than it would land outside the lens, where no
// erase reaches, and leave a trail: such an outline is not drawn.
void Outline(HDC dc, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
  auto fits = [](int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
  if (right > left && bottom > top && fits(left) && fits(top) && fits(right) && fits(bottom))
    Rectangle(dc, int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
}

}

int32_t UsableZoom() { return std::clamp(LensSettings.zoom, 1, MAX_ZOOM); }
int32_t UsableLensWidth() { return std::clamp(LensSettings.lensWidth, 0, MAX_LENS_SIZE); }
int32_t UsableLensHeight() { return std::clamp(LensSettings.lensHeight, 0, MAX_LENS_SIZE); }

void UpdateLens(int32_t x, int32_t y, int32_t fullRedraw)
{
  LensState.anchorX = x;
  LensState.anchorY = y;
  LensState.lens = ComputeLensRect(x, y, LensSettings.docking, UsableLensWidth(), UsableLensHeight(),
      LensState.screenWidth, LensState.screenHeight, LensState.lens);
  HDC dc = GetDC(AppState.mainWindow);
  if (!fullRedraw) {
    // Only a floating lens may stop here: a docked one can keep its rectangle while the anchor
    // moves, and its picture still has to change.
    if (LensSettings.docking == DockFloating && SameRect(LensState.lens, LensState.previousLens)) {
      ReleaseDC(AppState.mainWindow, dc);
      return;
    }
    EraseOldLens(dc);
  }
  DrawLens(dc);
  if (LensSettings.border)
    DrawBorder(dc);
  // Set only after EraseOldLens has used the old value.
  LensState.previousLens = LensState.lens;
  LensState.lensShown = 1;
  ReleaseDC(AppState.mainWindow, dc);
}

void RepaintLens(HDC dc)
{
  if (!LensState.lensShown)
    return;
  DrawLens(dc);
  if (LensSettings.border)
    DrawBorder(dc);
}

void EraseOldLens(HDC dc)
{
  HRGN oldRegion = RegionOf(LensState.previousLens);
  HRGN newRegion = RegionOf(LensState.lens);
  // CombineRgn needs an existing region to write to; this one's own shape is replaced.
  HRGN uncovered = CreateRectRgn(0, 0, 1, 1);
  CombineRgn(uncovered, oldRegion, newRegion, RGN_DIFF);
  SelectClipRgn(dc, uncovered);
  // Copies the whole screen, but the clip lets through only the uncovered part. A lens moved from
  // columns 0-99 to 10-109 restores columns 0-9.
  BitBlt(dc, 0, 0, LensState.screenWidth, LensState.screenHeight, Snapshot.memoryDC, 0, 0, SRCCOPY);
  SelectClipRgn(dc, NULL);
  DeleteObject(oldRegion);
  DeleteObject(newRegion);
  DeleteObject(uncovered);
}

// Snapshot pixel (sx, sy) lands at (origin.x + z * sx, origin.y + z * sy).
void DrawLens(HDC dc)
{
  HRGN lensRegion = RegionOf(LensState.lens);
  SelectClipRgn(dc, lensRegion);
  int32_t z = UsableZoom();
  StretchOrigin origin {};
  if (ComputeStretchOrigin(z, &origin)) {
    StretchBlt(dc, origin.x, origin.y, LensState.screenWidth * z, LensState.screenHeight * z, Snapshot.memoryDC, 0, 0,
        LensState.screenWidth, LensState.screenHeight, SRCCOPY);
  }
  SelectClipRgn(dc, NULL);
  DeleteObject(lensRegion);
}

void DrawBorder(HDC dc)
{
  // Without a hollow brush, Rectangle would fill the inside and hide the magnified picture.
  HGDIOBJ hollowBrush = GetStockObject(NULL_BRUSH);
  HPEN blackPen = CreatePen(PS_SOLID, 1, BLACK);
  HPEN whitePen = CreatePen(PS_SOLID, 1, WHITE);
  HGDIOBJ displacedBrush = SelectObject(dc, hollowBrush);
  HGDIOBJ displacedPen = SelectObject(dc, blackPen);
  const RECT& lens = LensState.lens;
  Outline(dc, lens.left, lens.top, lens.right, lens.bottom);
  SelectObject(dc, whitePen);
  // Inset by two in 64 bits, so edges near the 32-bit limits cannot wrap. With left 10 and right
  // 14 both become 12, and Outline draws nothing.
  Outline(dc, int64_t(lens.left) + 2, int64_t(lens.top) + 2, int64_t(lens.right) - 2, int64_t(lens.bottom) - 2);
  // The pens must leave the context before they are deleted.
  SelectObject(dc, displacedPen);
  SelectObject(dc, displacedBrush);
  DeleteObject(whitePen);
  DeleteObject(blackPen);
}
