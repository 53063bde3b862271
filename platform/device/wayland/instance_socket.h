// One program per Wayland session: the first instance listens on a socket
// under $XDG_RUNTIME_DIR named for the session's display, and a later one
// asks it there for a window of a class and title, then to bring it
// forward. One request a connection, one line each way.
#pragma once

#include "platform/device/display.h"

#include <functional>
#include <optional>
#include <string>

namespace device::wayland {

// The socket's path for this display name (empty: $WAYLAND_DISPLAY); empty
// when there is no runtime folder.
std::string instance_socket_path(const std::string& display_name);

struct InstanceRequests {
  // The id of a shown window matching these (null matches any), or none.
  std::function<std::optional<uintptr_t>(const std::u16string*, const std::u16string*)> find;
  std::function<bool(uintptr_t)> activate;
};

class InstanceSocket {
public:
  // Listens at `path` unless another instance already answers there.
  explicit InstanceSocket(std::string path);
  ~InstanceSocket();
  InstanceSocket(const InstanceSocket&) = delete;
  InstanceSocket& operator=(const InstanceSocket&) = delete;

  // The listening socket, -1 when this is not the first instance.
  int fd() const { return m_fd; }
  // Answers one waiting request.
  void serve(const InstanceRequests& requests);

  // Asked of the first instance: none when there is none or it does not answer.
  std::optional<uintptr_t> ask_find(const std::u16string* class_name, const std::u16string* title) const;
  bool ask_activate(uintptr_t id) const;

private:
  std::optional<std::string> ask(const std::string& request) const;

  std::string m_path;
  int m_fd { -1 };
};

}
