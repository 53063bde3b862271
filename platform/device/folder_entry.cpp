/*
 * Finds and creates the device's folders inside a host folder, working from open descriptors.
 * find_entry scans a directory for a name in whatever case, and open_device_folder uses it to
 * reuse, create or refuse a subfolder before opening it. prepare_device_folder runs that for each
 * standard folder and passes the opened Windows folder on to the help page installer. Descriptors
 * travel in HostFile, so an early return closes them.
 */
#include "platform/device/folder_entry.h"

#include "platform/device/help_page.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <system_error>

namespace device {

std::optional<FolderEntry> find_entry(int folder, std::string_view name)
{
  std::optional<FolderEntry> found;
  // The stream takes over the descriptor it is given and closedir() closes it, so it gets a
  // duplicate and the caller's stays open. Duplicates share one read position, hence the rewind
  // before reading.
  int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0)
      ::close(listing);
    return found;
  }
  ::rewinddir(dir);
  while (dirent* item = ::readdir(dir)) {
    std::string_view host = item->d_name;
    if (host.size() != name.size() || ::strncasecmp(item->d_name, name.data(), name.size()) != 0)
      continue;
    bool exact = host == name;
    // Looking for "Windows", "WINDOWS" replaces "windows" because capitals sort first, and
    // "Windows" itself replaces either and then stays.
    if (found && !exact && (found->name == name || found->name < host))
      continue;
    FolderEntry entry { std::string(host), {} };
    if (::fstatat(folder, item->d_name, &entry.info, AT_SYMLINK_NOFOLLOW) == 0)
      found = std::move(entry);
  }
  ::closedir(dir);
  return found;
}

const char* describe_entry(const struct stat& info)
{
  if (S_ISLNK(info.st_mode))
    return "a symbolic link";
  if (S_ISREG(info.st_mode))
    return "a file";
  if (S_ISDIR(info.st_mode))
    return "a folder";
  return "a device file or pipe";
}

bool write_all(int fd, std::string_view text)
{
  while (!text.empty()) {
    ssize_t count = ::write(fd, text.data(), text.size());
    // An interrupted write is tried again; a short one drops the bytes already written and goes on
    // with the rest.
    if (count < 0 && errno != EINTR)
      return false;
    if (count > 0)
      text.remove_prefix(size_t(count));
  }
  return true;
}

HostFile open_device_folder(int parent, const char* name, std::string& path)
{
  std::optional<FolderEntry> entry = find_entry(parent, name);
  // EEXIST is no failure: something took the name after the lookup, and the second lookup below
  // finds out what it is.
  if (!entry && ::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "device: cannot make the folder %s/%s: %s\n", path.c_str(), name, std::strerror(errno));
    return HostFile {};
  }
  if (!entry)
    entry = find_entry(parent, name);
  path += "/" + (entry ? entry->name : std::string(name));
  if (entry && !S_ISDIR(entry->info.st_mode)) {
    std::fprintf(stderr, "device: %s is %s where the device keeps a folder; it is left alone, and nothing is put there\n",
        path.c_str(), describe_entry(entry->info));
    return HostFile {};
  }
  // O_NOFOLLOW and O_DIRECTORY repeat the type check at the moment of opening, in case the entry
  // was replaced after it was examined.
  HostFile folder(::openat(parent, entry ? entry->name.c_str() : name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder)
    std::fprintf(stderr, "device: cannot open the folder %s: %s\n", path.c_str(), std::strerror(errno));
  return folder;
}

// The device's own folders, as a fresh handheld has them, and the help
// page. Each is found whatever its case; none is made or written through a
// link, and one that is not a folder is reported and left alone.
void prepare_device_folder(const std::filesystem::path& root)
{
  std::error_code error;
  std::filesystem::create_directories(root, error);
  HostFile folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    std::fprintf(stderr, "device: cannot create the device folder %s: %s\n", root.c_str(), std::strerror(errno));
    return;
  }
  // open_device_folder() appends to the path it is given, so each top-level folder starts from a
  // new copy of the root.
  std::string windows_path = root.string();
  if (HostFile windows = open_device_folder(folder.get(), "Windows", windows_path))
    install_help_page(windows.get(), windows_path);
  std::string documents_path = root.string();
  open_device_folder(folder.get(), "My Documents", documents_path);
  std::string programs_path = root.string();
  if (HostFile programs = open_device_folder(folder.get(), "Program Files", programs_path))
    open_device_folder(programs.get(), "Vitrelo", programs_path);
}

}
