#include "platform/device/help_page.h"

#include "platform/device/folder_entry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace device {
namespace {

constexpr const char* PAGE_NAME = "Vitrelo.htm";
constexpr const char* TEMPORARY_NAME = "Vitrelo.htm.new";

// The bytes of the regular file `name` in the folder, read without
// following a link; none when it cannot be read.
std::optional<std::string> read_page(int folder, const char* name)
{
  HostFile file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info { };
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  std::string text;
  char buffer[16384];
  for (ssize_t count; (count = ::read(file.get(), buffer, sizeof buffer)) != 0;) {
    if (count < 0 && errno != EINTR)
      return std::nullopt;
    if (count > 0)
      text.append(buffer, size_t(count));
    if (text.size() > help_page_text().size())
      break; // longer than ours: it differs, whatever follows
  }
  return text;
}

enum class Need { Install, Keep };

// What stands at the page's name decides: nothing, or our stamped page that
// differs from this one, is installed; a page in another case is the user's
// (it is the same device name); a link or anything but a file is reported.
Need page_need(int folder, const std::string& windows_path, const std::optional<FolderEntry>& page)
{
  if (!page)
    return Need::Install;
  if (S_ISLNK(page->info.st_mode) || !S_ISREG(page->info.st_mode)) {
    std::fprintf(stderr, "device: %s/%s is %s; it is left alone and no help page is installed\n", windows_path.c_str(),
        page->name.c_str(), describe_entry(page->info));
    return Need::Keep;
  }
  if (page->name != PAGE_NAME || page->info.st_mtim.tv_sec != HELP_PAGE_STAMP)
    return Need::Keep;
  std::optional<std::string> present = read_page(folder, page->name.c_str());
  return present && *present == help_page_text() ? Need::Keep : Need::Install;
}

// Written beside the page and renamed over it, so a reader never sees half
// a page. Whatever stands at the temporary name (a leftover, a planted link)
// is removed first, and the temporary file is created afresh, following no
// link; the rename replaces the name, never the file a hard link shares.
// Returns 0 or the error that stopped it.
int write_page(int folder)
{
  if (::unlinkat(folder, TEMPORARY_NAME, 0) != 0 && errno != ENOENT)
    return errno;
  HostFile file(::openat(folder, TEMPORARY_NAME, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!file)
    return errno;
  const struct timespec times[2] = { { HELP_PAGE_STAMP, 0 }, { HELP_PAGE_STAMP, 0 } };
  int error = 0;
  if (!write_all(file.get(), help_page_text()) || ::fsync(file.get()) != 0 || ::futimens(file.get(), times) != 0
      || ::renameat(folder, TEMPORARY_NAME, folder, PAGE_NAME) != 0)
    error = errno;
  if (error)
    ::unlinkat(folder, TEMPORARY_NAME, 0);
  return error;
}

}

void install_help_page(int windows_folder, const std::string& windows_path)
{
  std::optional<FolderEntry> page = find_entry(windows_folder, PAGE_NAME);
  if (page_need(windows_folder, windows_path, page) == Need::Keep)
    return;
  if (int error = write_page(windows_folder))
    std::fprintf(stderr, "device: cannot install the help page %s/%s: %s\n", windows_path.c_str(), PAGE_NAME,
        std::strerror(error));
}

}
