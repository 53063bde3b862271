// Zeroed memory for pixels. Screen-sized blocks come straight from the
// kernel (already zero: nothing writes them twice), their pages populated
// at once by a few threads side by side: a 3840 × 2160 screen is 8,100
// fresh pages, each a fault and a page to clear, which one thread takes
// tens of milliseconds over. Smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Makes every page of a writable mapping present, with up to four threads
// (fewer for small mappings, or when no thread can be had), keeping what the
// pages hold: another process may be writing them meanwhile.
void populate_pages(void* address, size_t bytes);

class PixelMemory {
public:
  PixelMemory() = default;
  ~PixelMemory() { release(); }
  PixelMemory(PixelMemory&& other) noexcept;
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  // Replaces the contents with `bytes` zero bytes; throws std::bad_alloc
  // when there is no memory (the old contents are gone then too).
  void assign_zeroed(size_t bytes);
  void release();

  uint8_t* data() { return m_data; }
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }

private:
  uint8_t* m_data { nullptr };
  size_t m_size { 0 };
  bool m_mapped { false }; // else from the heap
};

}
