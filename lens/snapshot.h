// The frozen screen: a bitmap of the screen as it was at launch, selected
// into a memory context that every later copy reads from.
#pragma once

#include "platform/win32.h"

struct SnapshotRecord {
  HBITMAP bitmap;
  HDC memoryDC;
};

extern SnapshotRecord Snapshot;

void TakeSnapshot(HDC screenDC);
void PaintSnapshot(HDC targetDC);
void ReleaseSnapshot();
