/*
 * Opens an X display and accepts it only if its screen has a pixel layout the device can draw. The
 * name is settled first, a TCP host is probed with a time limit, and only then does xcb connect;
 * the chosen screen's depth, visual and byte order are checked last. Each failure fills the
 * caller's OpenError and returns null, with the xcb connection already closed. On success the
 * Connection object owns the xcb connection, and its screen pointer refers to memory inside it.
 * The later queries for atoms and the window manager each wait for the server's reply.
 */
#include "platform/device/x11/connection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace device::x11 {
namespace {

// Applies to each address in turn, so a host with several silent addresses can take several times
// this long.
constexpr int TCP_CONNECT_TIMEOUT_MS = 3000;

// A display on another host ("host:N") is tried with a bounded connect
// first: the X library would wait for the network's own timeout, minutes
// for a host that drops packets.
bool tcp_display_reachable(const std::string& name, std::string& why)
{
  // The last colon separates host and number. Names without a host (":0"), with the "unix:" prefix
  // or starting with a slash are not probed and go straight to xcb.
  size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon == 0 || name.compare(0, 5, "unix:") == 0 || name[0] == '/')
    return true;
  std::string host = name.substr(0, colon);
  // atoi stops at the dot, so "desk:1.0" gives display 1 and port 6001; the screen number plays no
  // part in the probe.
  int number = std::atoi(name.c_str() + colon + 1);
  std::string port = std::to_string(6000 + number);
  addrinfo hints {};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); status != 0) {
    why = "cannot resolve " + host + ": " + gai_strerror(status);
    return false;
  }
  bool reachable = false;
  for (addrinfo* address = found; address && !reachable; address = address->ai_next) {
    // Non-blocking, so that connect returns at once and poll can set the limit.
    int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK, address->ai_protocol);
    if (fd < 0)
      continue;
    if (connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
      reachable = true;
    } else if (errno == EINPROGRESS) {
      pollfd wait { fd, POLLOUT, 0 };
      int error = 0;
      socklen_t length = sizeof error;
      // A socket also becomes writable when its connect fails, so SO_ERROR must be read to tell a
      // refusal from a connection.
      reachable = poll(&wait, 1, TCP_CONNECT_TIMEOUT_MS) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  if (!reachable)
    why = "nothing answers at " + host + " port " + port;
  return reachable;
}

// Walks the server's screens to the wanted index; null when the display name asks for a screen
// that does not exist.
xcb_screen_t* screen_number(const xcb_setup_t* setup, int number)
{
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
    if (i == number)
      return it.data;
  return nullptr;
}

// The screen holds only the visual's id, so the depths are searched for the entry carrying the
// colour masks.
xcb_visualtype_t* root_visual(xcb_screen_t* screen)
{
  for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth))
    for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
      if (visual.data->visual_id == screen->root_visual)
        return visual.data;
  return nullptr;
}

// Depth and storage size differ: depth 24 is commonly stored in 32 bits. A result of 0 means the
// server lists no format for the depth, and screen_format then refuses it.
int bits_per_pixel(const xcb_setup_t* setup, int depth)
{
  for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format))
    if (format.data->depth == depth)
      return format.data->bits_per_pixel;
  return 0;
}

// The device's formats as the server lays them out: 565 in 16 bits, or
// 8-8-8 in 32 bits, least significant byte first as on this machine.
bool screen_format(const xcb_setup_t* setup, xcb_screen_t* screen, ScreenFormat& format, std::string& why)
{
  xcb_visualtype_t* visual = root_visual(screen);
  int depth = screen->root_depth;
  int bpp = bits_per_pixel(setup, depth);
  // Written before the checks so that each refusal below can just return false; on success the
  // caller does not use it.
  why = "the display's depth is " + std::to_string(depth) + " (" + std::to_string(bpp) + " bits a pixel); the device shows depth 16, 24 or 32";
  if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
    return false;
  // The masks are compared as well as the sizes, since a 16-bit screen could also be 555 or have
  // red and blue swapped.
  if (depth == 16 && bpp == 16 && visual->red_mask == 0xf800 && visual->green_mask == 0x07e0 && visual->blue_mask == 0x001f) {
    format = ScreenFormat::Rgb565;
    return true;
  }
  if ((depth == 24 || depth == 32) && bpp == 32 && visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff) {
    format = ScreenFormat::Xrgb8888;
    return true;
  }
  return false;
}

}

// The order matters: the probe must come before xcb_connect, which has no time limit of its own
// here.
std::unique_ptr<Connection> Connection::open(const std::string& requested, OpenError& error)
{
  std::string name = requested;
  if (name.empty()) {
    const char* variable = std::getenv("DISPLAY");
    name = variable ? variable : "";
  }
  if (name.empty()) {
    error = { EXIT_NO_DISPLAY, "device: no X display is named ($DISPLAY is not set)" };
    return nullptr;
  }
  if (std::string why; !tcp_display_reachable(name, why)) {
    error = { EXIT_NO_DISPLAY, "device: cannot reach the X display " + name + ": " + why };
    return nullptr;
  }
  int number = 0;
  xcb_connection_t* connection = xcb_connect(name.c_str(), &number);
  // xcb_connect returns an object even when it fails, so the error is asked for separately and the
  // object still has to be disconnected.
  if (int status = xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    error = { EXIT_NO_DISPLAY,
        "device: cannot open the X display " + name
            + (status == int(XCB_CONN_CLOSED_PARSE_ERR) ? std::string(": the name is not a display name") : std::string(": no X server answers there (or it refused the connection)")) };
    return nullptr;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_t* screen = screen_number(setup, number);
  ScreenFormat format {};
  std::string why;
  if (!screen) {
    why = "it has no screen " + std::to_string(number);
  } else if (screen_format(setup, screen, format, why)) {
    // From here the Connection owns the xcb connection, so the disconnect below is reached only on
    // refusal.
    return std::unique_ptr<Connection>(new Connection(connection, screen, format));
  }
  xcb_disconnect(connection);
  error = { EXIT_UNSUPPORTED_DISPLAY, "device: cannot use the X display " + name + ": " + why };
  return nullptr;
}

Connection::Connection(xcb_connection_t* connection, xcb_screen_t* screen, ScreenFormat format)
    : m_connection(connection)
    , m_screen(screen)
    , m_format(format)
{
}

// The screen pointer lies in the connection's setup data and is invalid after this.
Connection::~Connection() { xcb_disconnect(m_connection); }

// xcb counts in units of four bytes: 65535 units are 262140 bytes.
size_t Connection::max_request_bytes() const { return size_t(xcb_get_maximum_request_length(m_connection)) * 4; }

// Waits for the server on each call. The 0 has the server create an unknown name, so NONE means
// that the request itself failed.
xcb_atom_t Connection::atom(const char* name)
{
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Looks for one window id, four bytes, in the root window's property. If the property is missing,
// the reply's type is not WINDOW and the result is false.
bool Connection::window_manager_running()
{
  xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
      xcb_get_property(m_connection, 0, root(), check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  return reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply.get()) == 4;
}

}
