/*
 * Creates pixel memory shared with the compositor and keeps count of what each buffer still lacks.
 * A memfd is sized, mapped here and handed over as a wl_buffer; the compositor's release event
 * then clears the busy mark through the listener. Stale rectangles pile up until there are too
 * many, when they are merged into one.
 */
#include "platform/device/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace device::wayland {
namespace {

// Past this many pieces a buffer's stale area is kept as their bounds.
constexpr size_t MAX_STALE_PIECES = 64;

const wl_buffer_listener BUFFER_LISTENER { [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->release(); } };

}

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, int width, int height, int stride, uint32_t format)
{
  size_t size = size_t(stride) * size_t(height);
  int fd = memfd_create("vitrelo-screen", MFD_CLOEXEC);
  if (fd < 0)
    return nullptr;
  if (ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<ShmBuffer> buffer(new ShmBuffer);
  // The pool and descriptor are needed only to make the buffer. The mapping and the wl_buffer each
  // keep the memory alive after both are gone.
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
  buffer->m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer->m_pixels = static_cast<uint8_t*>(memory);
  buffer->m_size = size;
  buffer->m_width = width;
  buffer->m_height = height;
  buffer->m_stride = stride;
  // The listener holds the object's raw address, which stays the same when the unique_ptr is
  // moved.
  wl_buffer_add_listener(buffer->m_buffer, &BUFFER_LISTENER, buffer.get());
  return buffer;
}

ShmBuffer::~ShmBuffer()
{
  if (m_buffer)
    wl_buffer_destroy(m_buffer);
  if (m_pixels)
    munmap(m_pixels, m_size);
}

void ShmBuffer::add_stale(ScreenRect rect)
{
  // An empty rectangle would add nothing to redraw but use up a place.
  if (rect.empty())
    return;
  m_stale.push_back(rect);
  keep_within(m_stale, MAX_STALE_PIECES);
}

void keep_within(std::vector<ScreenRect>& pieces, size_t most)
{
  // The 65th stale piece turns the list into one rectangle around them all: perhaps more to
  // redraw, but nothing lost.
  if (pieces.size() <= most)
    return;
  ScreenRect bounds = pieces.front();
  for (const ScreenRect& piece : pieces)
    bounds = { std::min(bounds.left, piece.left), std::min(bounds.top, piece.top), std::max(bounds.right, piece.right), std::max(bounds.bottom, piece.bottom) };
  pieces.assign(1, bounds);
}

}
