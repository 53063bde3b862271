// Memory the pixel loops borrow during one drawing call. The context drawn
// on owns it, so the engine keeps nothing between calls in statics, and a
// steady drawing loop allocates nothing once the buffers have grown.
#pragma once

#include "platform/gdi/pixel_format.h"

#include <cstdint>
#include <vector>

namespace gdi {

struct Scratch {
  std::vector<int32_t> columns;     // a stretch's source column of each target column
  std::vector<uint8_t> converted;   // a source row in the target's format
  std::vector<uint32_t> colours_in; // rows as XRGB, for palette targets
  std::vector<uint32_t> colours_out;
  std::vector<uint8_t> detached;    // a source that overlaps the target, copied aside
  Surface detached_surface;
};

// At least `count` elements of the buffer, grown when needed.
template <typename T>
T* room(std::vector<T>& buffer, size_t count)
{
  if (buffer.size() < count)
    buffer.resize(count);
  return buffer.data();
}

}
