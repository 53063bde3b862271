/*
 * Turns a device path into names and follows them down from the device's root. parse_device_path
 * cleans and checks the text without asking the host; locate then opens each folder relative to
 * the one before it, choosing names with find_entry from what list_folder shows. Parsing and
 * listing both use valid_name and trimmed, so shown names obey the same rules as requested ones.
 */
#include "platform/kernel/device_path.h"

#include "platform/device/device.h"
#include "platform/kernel/utf.h"
#include "platform/kernel/wide_string.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>

namespace kernel {
namespace {

constexpr size_t HOST_NAME_MAX_BYTES = 255;
constexpr std::u16string_view REGISTRY_FILE = u"system.reg";

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool is_wildcard(char16_t unit) { return unit == u'*' || unit == u'?'; }

bool is_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Characters no device name may hold; surrogates must come in pairs.
bool valid_name(std::u16string_view name, bool wildcards)
{
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t unit = name[i];
    if (unit < 0x20 || std::u16string_view(u"<>:\"|\\/").find(unit) != std::u16string_view::npos)
      return false;
    if (is_wildcard(unit) && !wildcards)
      return false;
    // A high surrogate needs a low one right after it, and the pair is stepped over whole. A low
    // one reached on its own fails in the branch below.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF)
        return false;
      ++i;
    } else if (is_surrogate(unit)) {
      return false;
    }
  }
  return true;
}

// "name. " is "name", as the platform stores it.
std::u16string trimmed(std::u16string_view component)
{
  // A component of only dots and blanks, such as "...", comes back empty, which parse_device_path
  // refuses as an invalid name.
  size_t end = component.size();
  while (end > 0 && (component[end - 1] == u'.' || component[end - 1] == u' '))
    --end;
  return std::u16string(component.substr(0, end));
}

// The registry file and the files it keeps beside it.
bool is_registry_name(std::u16string_view name)
{
  if (name.size() < REGISTRY_FILE.size() || !equal_ignoring_case(name.substr(0, REGISTRY_FILE.size()), REGISTRY_FILE))
    return false;
  // The match must end here or go on with a dot: "system.reg.tmp" belongs to the registry,
  // "system.regs" does not.
  return name.size() == REGISTRY_FILE.size() || name[REGISTRY_FILE.size()] == u'.';
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The visible entry whose name matches, ignoring case; an exact match wins,
// else the first host name in byte order, so the choice never depends on
// the order the host lists them in.
std::optional<FolderEntry> find_entry(int folder_fd, bool is_root, std::u16string_view name)
{
  std::optional<FolderEntry> found;
  for (FolderEntry& entry : list_folder(folder_fd, is_root)) {
    if (!equal_ignoring_case(entry.device_name, name))
      continue;
    bool exact = entry.device_name == name;
    // For SHOT.BMP, the host names shot.bmp and Shot.bmp give Shot.bmp in either order, because
    // "S" sorts before "s".
    if (!found || exact || (found->device_name != name && entry.host_name < found->host_name))
      found = std::move(entry);
    if (exact)
      break;
  }
  return found;
}

}

bool is_plain_file_name(std::u16string_view name)
{
  return !name.empty() && name != u"." && name != u".." && name == trimmed(name) && valid_name(name, false)
      && utf16_to_utf8(name).size() <= HOST_NAME_MAX_BYTES;
}

DWORD parse_device_path(const char16_t* path, Wildcards wildcards, DevicePath& out)
{
  out.components.clear();
  std::u16string_view text = wide_view(path);
  if (text.empty())
    return ERROR_PATH_NOT_FOUND;
  // MAX_PATH counts the terminating null, so the longest path taken has MAX_PATH - 1 units.
  if (text.size() >= MAX_PATH)
    return ERROR_FILENAME_EXCED_RANGE;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !is_separator(text[end]))
      ++end;
    std::u16string_view component = text.substr(start, end - start);
    // After a trailing separator the empty piece behind it is the last one, so the wildcard in
    // "a\*\" is not in the last component and is refused.
    bool last = end >= text.size();
    start = end + 1;
    // "." and ".." are recognised before trimming, which would turn both into an empty and so
    // invalid name.
    if (component.empty() || component == u".")
      continue;
    if (component == u"..") {
      if (!out.components.empty())
        out.components.pop_back();
      continue;
    }
    bool may_hold_wildcards = last && wildcards == Wildcards::InLastComponent;
    // Where wildcards are allowed the last component is not trimmed, even if it holds none: "*."
    // reaches the caller with its dot.
    std::u16string name = may_hold_wildcards ? std::u16string(component) : trimmed(component);
    if (name.empty() || !valid_name(name, may_hold_wildcards))
      return ERROR_INVALID_NAME;
    // The host's limit is in bytes, not units: 100 characters of three UTF-8 bytes each make 300
    // and are refused.
    if (utf16_to_utf8(name).size() > HOST_NAME_MAX_BYTES)
      return ERROR_FILENAME_EXCED_RANGE;
    out.components.push_back(std::move(name));
  }
  return ERROR_SUCCESS;
}

std::vector<FolderEntry> list_folder(int folder_fd, bool is_root)
{
  std::vector<FolderEntry> entries;
  // closedir also closes the descriptor under it, so the listing runs on a duplicate and the
  // caller's folder_fd stays open.
  int listing_fd = fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0)
    return entries;
  std::unique_ptr<DIR, DirCloser> dir(fdopendir(listing_fd));
  if (!dir) {
    ::close(listing_fd);
    return entries;
  }
  // The duplicate shares its read position with folder_fd. Without rewinding, a second listing of
  // the same folder would start where the first one stopped.
  rewinddir(dir.get());
  while (dirent* item = readdir(dir.get())) {
    std::string_view host_name = item->d_name;
    if (host_name == "." || host_name == "..")
      continue;
    FolderEntry entry;
    // This examines a link itself and not its target, so the type check below drops links even to
    // regular files. An entry that has vanished meanwhile is skipped.
    if (fstatat(folder_fd, item->d_name, &entry.info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (!S_ISREG(entry.info.st_mode) && !S_ISDIR(entry.info.st_mode))
      continue;
    std::optional<std::u16string> device_name = utf8_to_utf16(host_name);
    if (!device_name || device_name->size() >= MAX_PATH || !valid_name(*device_name, false))
      continue;
    // Parsed names lose their trailing dots and blanks, so a host name ending in one could not be
    // asked for by its own name.
    if (*device_name != trimmed(*device_name) || (is_root && is_registry_name(*device_name)))
      continue;
    entry.host_name = host_name;
    entry.device_name = std::move(*device_name);
    entries.push_back(std::move(entry));
  }
  return entries;
}

HostFd open_root(DWORD& error)
{
  HostFd root(::open(device::folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  error = root ? ERROR_SUCCESS : error_from_errno(errno);
  return root;
}

DWORD locate(const DevicePath& path, Location& out)
{
  DWORD error = ERROR_SUCCESS;
  out = Location {};
  out.folder = open_root(error);
  if (!out.folder)
    return error;
  out.folder_path = device::folder();
  out.folder_is_root = true;
  if (path.components.empty())
    return ERROR_SUCCESS;
  // Every component but the last must be a folder: for "\a\b\c" this opens a and then b, and c is
  // looked up in b below.
  for (size_t i = 0; i + 1 < path.components.size(); ++i) {
    std::optional<FolderEntry> entry = find_entry(out.folder.get(), out.folder_is_root, path.components[i]);
    if (!entry || !S_ISDIR(entry->info.st_mode))
      return ERROR_PATH_NOT_FOUND;
    // The entry may have changed since it was listed. These flags make the open fail if a file or
    // a link has taken its place, and that is reported as a missing path.
    HostFd next(openat(out.folder.get(), entry->host_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next)
      return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? ERROR_PATH_NOT_FOUND : error_from_errno(errno);
    out.folder = std::move(next);
    out.folder_path /= entry->host_name;
    out.folder_is_root = false;
  }
  const std::u16string& name = path.components.back();
  out.entry = find_entry(out.folder.get(), out.folder_is_root, name);
  // An existing entry is reached by the host's spelling; a new one will get the caller's.
  out.host_name = out.entry ? out.entry->host_name : utf16_to_utf8(name);
  if (!out.entry) {
    struct stat hidden { };
    // Nothing shown matches, yet the host may hold an entry that list_folder leaves out. Marking
    // the name reserved keeps callers from creating or opening over it.
    bool hidden_entry = fstatat(out.folder.get(), out.host_name.c_str(), &hidden, AT_SYMLINK_NOFOLLOW) == 0;
    out.reserved = hidden_entry || (out.folder_is_root && is_registry_name(name));
  }
  return ERROR_SUCCESS;
}

DWORD error_from_errno(int error)
{
  // ENOENT is taken to mean the file itself. Where a folder on the way is missing, locate answers
  // ERROR_PATH_NOT_FOUND before asking here.
  switch (error) {
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
  case ELOOP:
  case ETXTBSY:
    return ERROR_ACCESS_DENIED;
  case EROFS:
    return ERROR_WRITE_PROTECT;
  case EEXIST:
    return ERROR_FILE_EXISTS;
  case ENOTEMPTY:
    return ERROR_DIR_NOT_EMPTY;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return ERROR_DISK_FULL;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  default:
    return ERROR_GEN_FAILURE;
  }
}

DWORD attributes_of(const struct stat& info)
{
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Only the owner's write bit counts, the same bit that opening and deleting test.
  if (!(info.st_mode & S_IWUSR))
    attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

}
