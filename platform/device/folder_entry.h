// The device folder's own entries, found and made without following links:
// the folders a fresh handheld has and the files the device puts there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace device {

// An open host descriptor, closed when it goes.
class HostFile {
public:
  explicit HostFile(int fd = -1) : m_fd(fd) { }
  HostFile(HostFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
  HostFile& operator=(HostFile&& other) noexcept
  {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  ~HostFile()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }

private:
  int m_fd;
};

struct FolderEntry {
  std::string name;      // the host name
  struct stat info { };  // of the entry itself, not of what a link names
};

// The entry of the folder named `name` ignoring ASCII case, as the device
// matches names: an exact match wins, else the first in byte order.
std::optional<FolderEntry> find_entry(int folder, std::string_view name);

// "a symbolic link", "a file", "a folder", "a device file or pipe".
const char* describe_entry(const struct stat& info);

bool write_all(int fd, std::string_view text);

// Makes the device folder as a fresh handheld has it (Windows, My
// Documents, Program Files\Vitrelo) and installs the help page. Each is found
// whatever its case; nothing is made or written through a link, and what
// stands where a folder should be is reported and left alone.
void prepare_device_folder(const std::filesystem::path& root);

// The device folder's subfolder `name` (made when missing), opened; none,
// with the reason on standard error, when something else has its name.
// `path` names it in messages and gets the name that was found.
HostFile open_device_folder(int parent, const char* name, std::string& path);

}
