// An open file descriptor, closed when its owner goes.
#pragma once

#include <unistd.h>
#include <utility>

namespace registry {

// Sole owner of a file descriptor, where -1 means none. Moving hands the number over and leaves -1
// behind, so it is closed once. Move assignment skips itself, since the exchange would otherwise
// lose the number before reset could close it.
class Descriptor {
public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : m_descriptor(descriptor) { }
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) { }
  Descriptor& operator=(Descriptor&& other) noexcept
  {
    if (this != &other)
      reset(std::exchange(other.m_descriptor, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool is_open() const { return m_descriptor >= 0; }
  int get() const { return m_descriptor; }
  void reset(int descriptor = -1)
  {
    if (m_descriptor >= 0)
      ::close(m_descriptor);
    m_descriptor = descriptor;
  }

private:
  int m_descriptor { -1 };
};

}
