#include "platform/device/help_page.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace device {
namespace {

bool needs_install(const std::filesystem::path& page)
{
  struct stat info { };
  if (lstat(page.c_str(), &info) != 0)
    return errno == ENOENT;
  if (!S_ISREG(info.st_mode) || info.st_mtim.tv_sec != HELP_PAGE_STAMP)
    return false;
  std::ifstream in(page, std::ios::binary);
  std::string present((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return present != help_page_text();
}

// Written beside the page and renamed over it, so a reader never sees half
// a page.
bool write_page(const std::filesystem::path& page)
{
  std::error_code ignored;
  std::filesystem::path temporary = page;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    std::string_view text = help_page_text();
    out.write(text.data(), std::streamsize(text.size()));
    if (!out.flush()) {
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  const struct timespec times[2] = { { HELP_PAGE_STAMP, 0 }, { HELP_PAGE_STAMP, 0 } };
  utimensat(AT_FDCWD, temporary.c_str(), times, 0);
  if (std::rename(temporary.c_str(), page.c_str()) != 0) {
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}

void install_help_page(const std::filesystem::path& root)
{
  std::filesystem::path page = root / "Windows" / "Vitrelo.htm";
  if (needs_install(page) && !write_page(page))
    std::fprintf(stderr, "device: cannot install the help page %s: %s\n", page.c_str(), std::strerror(errno));
}

}
