// An open host file descriptor, closed when it goes out of scope.
#pragma once

#include <unistd.h>
#include <utility>

namespace kernel {

// Ownership is exclusive: moving leaves the source at -1, so no two objects close the same
// descriptor.
class HostFd {
public:
  HostFd() = default;
  explicit HostFd(int fd) : m_fd(fd) { }
  HostFd(HostFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
  HostFd& operator=(HostFd&& other) noexcept
  {
    if (this != &other)
      reset(std::exchange(other.m_fd, -1));
    return *this;
  }
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  ~HostFd() { reset(); }

  int get() const { return m_fd; }
  // Descriptor 0 is valid, hence the comparison with zero.
  explicit operator bool() const { return m_fd >= 0; }

  // Takes ownership of `fd`, which must not be the descriptor already held.
  void reset(int fd = -1)
  {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = fd;
  }

private:
  int m_fd { -1 };
};

}
