// Owns one platform handle and gives it back with Release (DeleteObject,
// DeleteDC, RegCloseKey, ...) when it goes, on every path out.
#pragma once

#include <utility>

namespace platform {

template <typename Handle, auto Release>
class UniqueHandle {
public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle)
      : m_handle(handle)
  {
  }
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept
      : m_handle(std::exchange(other.m_handle, Handle {}))
  {
  }
  UniqueHandle& operator=(UniqueHandle&& other) noexcept
  {
    if (this != &other)
      reset(std::exchange(other.m_handle, Handle {}));
    return *this;
  }

  Handle get() const { return m_handle; }
  explicit operator bool() const { return m_handle != Handle {}; }
  // For a call that hands a handle back through a pointer.
  Handle* receive()
  {
    reset();
    return &m_handle;
  }
  // Hands the handle on: nothing is released.
  Handle release() { return std::exchange(m_handle, Handle {}); }
  void reset(Handle handle = {})
  {
    if (m_handle != Handle {})
      Release(m_handle);
    m_handle = handle;
  }

private:
  Handle m_handle {};
};

}
