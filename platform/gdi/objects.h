// The graphics objects behind the handles: bitmaps, pens, brushes, regions.
#pragma once

#include "platform/core/pixel_memory.h"
#include "platform/gdi/pixel_format.h"
#include "platform/gdi/region.h"
#include "platform/win32/gdi.h"

#include <cstdint>
#include <vector>

namespace gdi {

enum class RowOrder { TopDown, BottomUp };

struct Bitmap {
  platform::PixelMemory storage;
  std::vector<uint32_t> palette; // XRGB
  Surface surface;
  uint64_t selected_into { 0 }; // the memory context that holds it, if any
  bool dib_section { false };
  bool stock { false };

  // Makes zeroed pixels of the given size and format; false when the size is
  // not positive or too large. The palette is copied.
  bool allocate(PixelFormat format, int32_t width, int32_t height, RowOrder order, const uint32_t* colours = nullptr,
      uint32_t colour_count = 0);
  // Gives the memory back (the slot of a deleted bitmap keeps nothing big).
  void release();
  size_t stride_bytes() const { return size_t(surface.stride < 0 ? -surface.stride : surface.stride); }
};

struct Pen {
  bool null_style { false };
  uint32_t colour { 0 }; // COLORREF
  bool stock { false };
  uint32_t selections { 0 }; // contexts holding it
};

struct Brush {
  bool hollow { false };
  uint32_t colour { 0 }; // COLORREF
  bool stock { false };
  uint32_t selections { 0 };
};

namespace text {
class Face;
}

// A logical font: what was asked for, and the face that answers it once
// text is first measured or drawn with it.
struct Font {
  LOGFONTW description {};
  text::Face* face { nullptr };
  bool stock { false };
  uint32_t selections { 0 };
};

struct RegionObject {
  Region region;
};

}
