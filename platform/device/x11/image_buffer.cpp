/*
 * Holds the device's screen as pixels and moves them to and from an X drawable. The constructor
 * picks one of three memories: a memfd the server maps too, a System V segment, or plain memory
 * whose pixels travel inside the requests. A nonzero m_segment means shared memory, and putting
 * and getting branch on it. Reading a drawable has two halves: begin_get sends the request, and
 * finish_get must run before the pixels are used, since the server and a helper thread may still
 * be at work on them.
 */
#include "platform/device/x11/image_buffer.h"

#include "platform/core/pixel_memory.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace device::x11 {
namespace {

constexpr size_t PUT_IMAGE_HEADER_BYTES = 24;
constexpr int GET_IMAGE_BAND_ROWS = 64;

bool server_has_shm(xcb_connection_t* connection)
{
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!extension || !extension->present)
    return false;
  XcbReply<xcb_shm_query_version_reply_t> version(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  return version != nullptr;
}

}

ImageBuffer::ImageBuffer(Connection& connection, int width, int height, Transport transport)
    : m_connection(connection)
{
  m_view.width = width;
  m_view.height = height;
  m_view.format = connection.format();
  // Rows are padded to 4 bytes: 241 pixels of 2 bytes take 482, and (482 + 3) & ~3 gives 484.
  m_view.stride = (width * bytes_per_pixel(m_view.format) + 3) & ~3;
  m_depth = connection.screen()->root_depth;
  size_t bytes = size_t(m_view.stride) * size_t(height);
  // Each failure on the shared path, such as a server that cannot attach the segment, ends in the
  // plain memory below, so `pixels` is set either way.
  if (transport == Transport::SharedMemory && server_has_shm(connection.get()) && attach_segment(bytes)) {
    m_view.pixels = static_cast<uint8_t*>(m_shared);
    return;
  }
  m_memory.assign(bytes, 0);
  m_view.pixels = m_memory.data();
}

ImageBuffer::~ImageBuffer()
{
  // The helper thread may still be touching the mapping, so it is joined before the memory goes
  // away.
  finish_get();
  if (m_segment) {
    xcb_shm_detach(m_connection.get(), m_segment);
    xcb_flush(m_connection.get());
    // Only the memfd mapping records its size; a System V segment leaves it 0 and has to be given
    // back with shmdt.
    if (m_mapped_bytes)
      munmap(m_shared, m_mapped_bytes);
    else
      shmdt(m_shared);
  }
}

// The segment as a file the server maps too (MIT-SHM 1.2). Its pages are
// populated (by a few threads) before the device first draws, so that a
// screen of 33 MB costs no page faults one page at a time: at once, or while
// the server writes the first image into it (`get`). Servers without file
// passing get a System V segment.
bool ImageBuffer::attach_file_segment(size_t bytes)
{
  xcb_connection_t* c = m_connection.get();
  XcbReply<xcb_shm_query_version_reply_t> version(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
  // Version 1.1 is refused, 1.2 and 2.0 are accepted.
  bool passes_files = version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
  if (!passes_files)
    return false;
  int fd = memfd_create("vitrelo-screen", MFD_CLOEXEC);
  if (fd < 0)
    return false;
  void* address = MAP_FAILED;
  if (ftruncate(fd, off_t(bytes)) == 0)
    address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    close(fd);
    return false;
  }
  m_unpopulated = true;
  xcb_shm_seg_t segment = xcb_generate_id(c);
  // The request takes the descriptor over (it is closed once sent).
  XcbReply<xcb_generic_error_t> error(xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment, fd, 0)));
  if (error) {
    munmap(address, bytes);
    return false;
  }
  m_segment = segment;
  m_shared = address;
  m_mapped_bytes = bytes;
  return true;
}

bool ImageBuffer::attach_segment(size_t bytes)
{
  if (attach_file_segment(bytes))
    return true;
  // shmget refuses a new segment of size 0, hence at least one byte.
  int id = shmget(IPC_PRIVATE, std::max<size_t>(bytes, 1), IPC_CREAT | 0600);
  if (id < 0)
    return false;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  xcb_shm_seg_t segment = xcb_generate_id(m_connection.get());
  // The checked request waits for the server's verdict. Without it a refused attach would show up
  // only later, as an error on some put or get.
  XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection.get(), xcb_shm_attach_checked(m_connection.get(), segment, uint32_t(id), 0)));
  // Marked for removal at once: the segment goes when both sides detach,
  // even when this process is killed.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    shmdt(address);
    return false;
  }
  m_segment = segment;
  m_shared = address;
  return true;
}

// Does its work at most once, and not at all when begin_get has already taken the pages on.
void ImageBuffer::populate()
{
  if (!m_unpopulated)
    return;
  m_unpopulated = false;
  platform::populate_pages(m_shared, m_mapped_bytes);
}

// Returns the bytes of pixels sent or, with shared memory, the bytes the server is told to read.
// An area wholly outside the image sends nothing and gives 0.
uint64_t ImageBuffer::put(xcb_drawable_t drawable, xcb_gcontext_t gc, ScreenRect area, int x, int y)
{
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, m_view.width);
  area.bottom = std::min(area.bottom, m_view.height);
  if (area.empty())
    return 0;
  if (!m_segment)
    return put_pieces(drawable, gc, area, x, y);
  xcb_shm_put_image(m_connection.get(), drawable, gc, uint16_t(m_view.width), uint16_t(m_view.height), uint16_t(area.left), uint16_t(area.top),
      uint16_t(area.right - area.left), uint16_t(area.bottom - area.top), int16_t(x), int16_t(y), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
  return uint64_t(area.right - area.left) * uint64_t(area.bottom - area.top) * uint64_t(bytes_per_pixel(m_view.format));
}

// Plain puts carry the pixels in the request: a rectangle goes in bands of
// rows (and of columns, for rows wider than a request) that fit.
uint64_t ImageBuffer::put_pieces(xcb_drawable_t drawable, xcb_gcontext_t gc, ScreenRect area, int x, int y)
{
  size_t pixel_bytes = size_t(bytes_per_pixel(m_view.format));
  size_t room = m_connection.max_request_bytes() - PUT_IMAGE_HEADER_BYTES;
  // An even column count keeps a full strip's rows free of padding. With room for 1002 bytes and
  // 2-byte pixels, 501 columns would fit, but padded they take 1004; clearing the low bit gives
  // 500 columns of 1000 bytes.
  int max_columns = int(std::min<size_t>(size_t(area.right - area.left), (room / pixel_bytes) & ~size_t(1)));
  uint64_t sent = 0;
  for (int left = area.left; left < area.right; left += max_columns) {
    int columns = std::min(max_columns, area.right - left);
    size_t row_bytes = (size_t(columns) * pixel_bytes + 3) & ~size_t(3);
    int band_rows = int(std::max<size_t>(1, room / row_bytes));
    for (int top = area.top; top < area.bottom; top += band_rows) {
      int rows = std::min(band_rows, area.bottom - top);
      m_piece.resize(row_bytes * size_t(rows));
      // Copied row by row because the piece's rows are packed to the strip's width, while the
      // image's rows lie a whole stride apart.
      for (int row = 0; row < rows; ++row)
        std::memcpy(m_piece.data() + size_t(row) * row_bytes, m_view.pixels + size_t(top + row) * size_t(m_view.stride) + size_t(left) * pixel_bytes,
            size_t(columns) * pixel_bytes);
      // The target moves with the piece: a strip that starts 500 columns into the area lands at x
      // + 500.
      xcb_put_image(m_connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(columns), uint16_t(rows), int16_t(x + left - area.left),
          int16_t(y + top - area.top), 0, m_depth, uint32_t(m_piece.size()), m_piece.data());
      // Row padding counts here, unlike in the shared path: 3 columns of 2 bytes count as 8 a row,
      // not 6.
      sent += m_piece.size();
    }
  }
  return sent;
}

// Without a segment the whole read happens here and finish_get merely reports it.
void ImageBuffer::begin_get(xcb_drawable_t drawable)
{
  // An earlier get still under way is completed first, so its reply is collected and its thread
  // joined before m_populating is assigned again; assigning to a joinable std::thread ends the
  // program.
  finish_get();
  xcb_connection_t* connection = m_connection.get();
  if (!m_segment) {
    m_got = get_pieces(drawable);
    return;
  }
  m_pending_get = xcb_shm_get_image(connection, drawable, 0, 0, uint16_t(m_view.width), uint16_t(m_view.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0);
  // Nothing waits for the reply yet, so the request has to be pushed out for the server to write
  // while the pages are populated here.
  xcb_flush(connection);
  // The server faults the fresh pages in one at a time as it writes them;
  // this side takes the rest meanwhile, on other cores.
  if (m_unpopulated) {
    m_unpopulated = false;
    try {
      m_populating = std::thread([this] { platform::populate_pages(m_shared, m_mapped_bytes); });
    } catch (const std::system_error&) {
      // No thread could be started, so the pages are populated on this one; the get itself is
      // unaffected.
      platform::populate_pages(m_shared, m_mapped_bytes);
    }
  }
}

// Waits for the thread and the reply, in that order. With nothing pending it returns the last
// get's result again, so repeated calls do no harm.
bool ImageBuffer::finish_get()
{
  if (m_populating.joinable())
    m_populating.join();
  if (m_pending_get) {
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(m_connection.get(), *m_pending_get, nullptr));
    // Cleared because a reply can be collected only once.
    m_pending_get.reset();
    m_got = reply != nullptr;
  }
  return m_got;
}

bool ImageBuffer::get_pieces(xcb_drawable_t drawable)
{
  xcb_connection_t* connection = m_connection.get();
  // Bands bound the size of each reply: 200 rows come as 64, 64, 64 and 8. If one fails, the rows
  // above it have already been overwritten.
  for (int top = 0; top < m_view.height; top += GET_IMAGE_BAND_ROWS) {
    int rows = std::min(GET_IMAGE_BAND_ROWS, m_view.height - top);
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, int16_t(top), uint16_t(m_view.width), uint16_t(rows), ~0u), nullptr));
    if (!reply)
      return false;
    size_t length = size_t(xcb_get_image_data_length(reply.get()));
    // The smaller length wins, so a reply longer than the band cannot write past its rows.
    std::memcpy(m_view.pixels + size_t(top) * size_t(m_view.stride), xcb_get_image_data(reply.get()), std::min(length, size_t(m_view.stride) * size_t(rows)));
  }
  return true;
}

}
