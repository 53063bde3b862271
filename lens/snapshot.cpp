/*
 * Copies the screen into a memory bitmap and paints it back on demand. LensState must hold the
 * screen size before TakeSnapshot, which must run before PaintSnapshot.
 */
#include "lens/snapshot.h"

#include "lens/lens_state.h"

SnapshotRecord Snapshot;

void TakeSnapshot(HDC screenDC)
{
  // Without this, a second snapshot would leak the first bitmap and context.
  ReleaseSnapshot();
  // Made from the screen's context: a fresh memory context would give a monochrome bitmap.
  Snapshot.bitmap = CreateCompatibleBitmap(screenDC, LensState.screenWidth, LensState.screenHeight);
  Snapshot.memoryDC = CreateCompatibleDC(screenDC);
  SelectObject(Snapshot.memoryDC, Snapshot.bitmap);
  BitBlt(Snapshot.memoryDC, 0, 0, LensState.screenWidth, LensState.screenHeight, screenDC, 0, 0, SRCCOPY);
}

void PaintSnapshot(HDC targetDC)
{
  BitBlt(targetDC, 0, 0, LensState.screenWidth, LensState.screenHeight, Snapshot.memoryDC, 0, 0, SRCCOPY);
}

// The context goes first, so the bitmap is no longer selected when deleted.
void ReleaseSnapshot()
{
  if (Snapshot.memoryDC) {
    DeleteDC(Snapshot.memoryDC);
    Snapshot.memoryDC = NULL;
  }
  if (Snapshot.bitmap) {
    DeleteObject(Snapshot.bitmap);
    Snapshot.bitmap = NULL;
  }
}
