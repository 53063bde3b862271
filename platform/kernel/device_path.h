// Device paths and where they lead in the device folder. A device path
// ("\My Documents\shot.bmp") is split into components and each is matched,
// without regard to case, against the entries that exist; ".." never goes
// past the device's root. The folder is walked one opened folder at a time
// and links are never followed, so no path reaches outside it.
#pragma once

#include "platform/kernel/host_fd.h"
#include "platform/win32/kernel.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kernel {

enum class Wildcards { Refused, InLastComponent };

struct DevicePath {
  std::vector<std::u16string> components; // empty: the root
};

// Splits at "\" and "/"; empty components and "." drop out, ".." takes away
// the component before it, trailing dots and blanks are removed from names
// as the platform does. Returns ERROR_SUCCESS, ERROR_PATH_NOT_FOUND (an
// empty path), ERROR_INVALID_NAME (a character no name may hold) or
// ERROR_FILENAME_EXCED_RANGE.
DWORD parse_device_path(const char16_t* path, Wildcards wildcards, DevicePath& out);

// Whether the name is one component that parse_device_path keeps as it is:
// no separator, wildcard or other character a name may not hold, not "."
// or "..", no trailing dot or blank.
bool is_plain_file_name(std::u16string_view name);

// An entry of a host folder as the device shows it.
struct FolderEntry {
  std::string host_name;
  std::u16string device_name;
  struct stat info { };
};

// The regular files and folders of an opened host folder whose names are
// well-formed UTF-8 and valid device names, in no particular order. Links,
// device files and, at the root, the registry's own files are left out.
std::vector<FolderEntry> list_folder(int folder_fd, bool is_root);

// The folder that holds a path's last component, opened, and what that
// component names there.
struct Location {
  HostFd folder;
  std::filesystem::path folder_path; // the folder's host path, for the host's own programs
  bool folder_is_root { false };
  std::optional<FolderEntry> entry; // the existing entry the name matches
  std::string host_name;            // its host name, or the name as given, in UTF-8
  // The name is the registry's or that of a host entry the device does not
  // show (a link, a device file): no call may open, create or remove it.
  bool reserved { false };
};

// Opens the folders on the way to the last component. Returns ERROR_SUCCESS,
// ERROR_PATH_NOT_FOUND when one of them is missing or is a file, or the
// error of the host. For the root itself (no components) `entry` is empty
// and `host_name` too.
DWORD locate(const DevicePath& path, Location& out);

// The device folder's root, opened.
HostFd open_root(DWORD& error);

// The platform's error for a host errno.
DWORD error_from_errno(int error);

// The platform's attributes for a host entry.
DWORD attributes_of(const struct stat& info);

}
