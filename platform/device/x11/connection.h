// A connection to an X server, opened with the faults a user can meet said
// plainly (no display named, nothing listening, a screen format the device
// cannot use) instead of a hang or a crash.
#pragma once

#include "platform/device/display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace device::x11 {

// What libxcb hands back to be freed (a reply, an error, an event), owned
// and given back with free() when it goes.
struct XcbFree {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbFree>;

// Exit codes of a device that cannot use its display.
enum ExitCode : int {
  EXIT_NO_DISPLAY = 4,          // none named, or it cannot be reached
  EXIT_UNSUPPORTED_DISPLAY = 5, // its depth or pixel layout is not one the device has
  EXIT_DISPLAY_LOST = 6,        // the server went away while the device ran
};

struct OpenError {
  int exit_code { 0 };
  std::string message;
};

class Connection {
public:
  // `name` empty: $DISPLAY. Returns null and fills `error` on failure.
  static std::unique_ptr<Connection> open(const std::string& name, OpenError& error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* get() const { return m_connection; }
  xcb_screen_t* screen() const { return m_screen; }
  xcb_window_t root() const { return m_screen->root; }
  ScreenFormat format() const { return m_format; }
  bool failed() const { return xcb_connection_has_error(m_connection) != 0; }
  // The bytes one request may carry.
  size_t max_request_bytes() const;
  xcb_atom_t atom(const char* name);
  // Whether a window manager (one that says so through EWMH) runs.
  bool window_manager_running();

private:
  Connection(xcb_connection_t* connection, xcb_screen_t* screen, ScreenFormat format);

  xcb_connection_t* m_connection;
  xcb_screen_t* m_screen;
  ScreenFormat m_format;
};

}
