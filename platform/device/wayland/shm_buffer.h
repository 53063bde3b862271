// A wl_buffer in shared memory the compositor reads: a memfd mapped here,
// busy from its attach until the compositor releases it. Each buffer keeps
// the rectangles of the device's screen it has not been brought up to date
// with yet, so that a reused buffer gets only what changed since it was
// last shown.
#pragma once

#include "platform/device/display.h"

#include <wayland-client.h>

#include <memory>
#include <vector>

namespace device::wayland {

// Past `most` pieces, a list of rectangles becomes their bounds.
void keep_within(std::vector<ScreenRect>& pieces, size_t most);

class ShmBuffer {
public:
  // Null when the memory cannot be had.
  static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int width, int height, int stride, uint32_t format);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* get() const { return m_buffer; }
  uint8_t* pixels() const { return m_pixels; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  int stride() const { return m_stride; }
  bool busy() const { return m_busy; }
  void set_busy() { m_busy = true; }

  // What this buffer lacks of the screen.
  std::vector<ScreenRect>& stale() { return m_stale; }
  void add_stale(ScreenRect rect);
  // The compositor has done with it.
  void release() { m_busy = false; }

private:
  ShmBuffer() = default;

  wl_buffer* m_buffer { nullptr };
  uint8_t* m_pixels { nullptr };
  size_t m_size { 0 };
  int m_width { 0 };
  int m_height { 0 };
  int m_stride { 0 };
  bool m_busy { false };
  std::vector<ScreenRect> m_stale;
};

}
