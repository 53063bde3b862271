// An image in the server's layout that the device pushes to X windows: a
// shared-memory segment when the server has MIT-SHM (one request a
// rectangle, no bytes through the socket), else client memory sent with
// plain puts in pieces under the request-size limit.
#pragma once

#include "platform/device/x11/connection.h"
#include "platform/device/x11/pixels.h"

#include <xcb/shm.h>

#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace device::x11 {

enum class Transport { SharedMemory, PlainPuts };

class ImageBuffer {
public:
  // Tries shared memory when `transport` asks for it; falls back to plain
  // puts when the server has no MIT-SHM or cannot attach the segment (a
  // remote server).
  ImageBuffer(Connection& connection, int width, int height, Transport transport);
  ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  const ImageView& view() const { return m_view; }
  Transport transport() const { return m_segment ? Transport::SharedMemory : Transport::PlainPuts; }

  // Sends the image's rectangle `area` to `drawable` at (x, y); returns the
  // bytes that went through the socket for it.
  uint64_t put(xcb_drawable_t drawable, xcb_gcontext_t gc, ScreenRect area, int x, int y);
  // Starts reading `drawable` (the whole image's size) into the image;
  // finish_get() waits until it is there, and says whether it came. A
  // shared segment's pages are populated meanwhile, in the background.
  void begin_get(xcb_drawable_t drawable);
  bool finish_get();
  // Makes every page of a mapped segment present (once; `begin_get` does
  // it while the server writes).
  void populate();

private:
  bool attach_segment(size_t bytes);
  bool attach_file_segment(size_t bytes);
  bool get_pieces(xcb_drawable_t drawable);
  uint64_t put_pieces(xcb_drawable_t drawable, xcb_gcontext_t gc, ScreenRect area, int x, int y);

  Connection& m_connection;
  ImageView m_view;
  uint8_t m_depth { 24 };
  xcb_shm_seg_t m_segment { 0 };
  void* m_shared { nullptr };
  size_t m_mapped_bytes { 0 }; // a mapped file's size; 0 for a System V segment
  bool m_unpopulated { false };
  std::optional<xcb_shm_get_image_cookie_t> m_pending_get;
  std::thread m_populating;
  bool m_got { true };
  std::vector<uint8_t> m_memory;
  std::vector<uint8_t> m_piece;
};

}
