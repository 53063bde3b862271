// The device folder as anyone may leave it: each of the names the device
// makes or writes (Windows, its page, the page's temporary name, the page in
// another case, Program Files, My Documents) is missing, a folder, a file
// (the input's bytes, stamped or not), a link to a file or a folder outside,
// a hard link to the file outside, or a pipe. Whatever stands there, the
// device comes up without writing anything outside its folder, and the page
// it installs is whole.
#include "platform/device/folder_entry.h"
#include "platform/device/help_page.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum Kind : uint8_t { Missing, Folder, File, StampedFile, LinkToFile, LinkToFolder, HardLink, Pipe, KINDS };

const char* const NAMES[] = { "Windows", "Windows/Vitrelo.htm", "Windows/Vitrelo.htm.new", "Windows/vitrelo.htm",
  "Program Files", "My Documents" };
const std::string PRECIOUS = "outside the device";

// In the folder the fuzzer runs in.
fs::path base()
{
  static fs::path folder = fs::absolute("folders");
  return folder;
}

std::string read_text(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void plant(const fs::path& name, Kind kind, const std::string& contents)
{
  std::error_code ignored;
  fs::path outside = base() / "outside";
  switch (kind) {
  case Missing:
    break;
  case Folder:
    fs::create_directory(name, ignored);
    break;
  case File:
  case StampedFile: {
    std::ofstream(name, std::ios::binary) << contents;
    if (kind == StampedFile) {
      const struct timespec stamp[2] = { { device::HELP_PAGE_STAMP, 0 }, { device::HELP_PAGE_STAMP, 0 } };
      utimensat(AT_FDCWD, name.c_str(), stamp, AT_SYMLINK_NOFOLLOW);
    }
    break;
  }
  case LinkToFile:
    fs::create_symlink(outside / "precious", name, ignored);
    break;
  case LinkToFolder:
    fs::create_directory_symlink(outside, name, ignored);
    break;
  case HardLink:
    fs::create_hard_link(outside / "precious", name, ignored);
    break;
  default:
    mkfifo(name.c_str(), 0644);
    break;
  }
}

// The device's messages would fill the log a line a run.
struct QuietErrors {
  QuietErrors() : saved(dup(2))
  {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, 2);
    close(null);
  }
  ~QuietErrors()
  {
    dup2(saved, 2);
    close(saved);
  }
  int saved;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  constexpr size_t names = std::size(NAMES);
  if (size < names)
    return 0;
  std::string contents(reinterpret_cast<const char*>(data) + names, size - names);
  fs::path device = base() / "device", outside = base() / "outside";
  fs::remove_all(device);
  fs::remove_all(outside);
  fs::create_directories(device);
  fs::create_directories(outside);
  std::ofstream(outside / "precious", std::ios::binary) << PRECIOUS;
  for (size_t i = 0; i < names; ++i) {
    fs::path name = device / NAMES[i];
    if (fs::is_directory(fs::symlink_status(name.parent_path()))) // never planted through a link
      plant(name, Kind(data[i] % KINDS), contents);
  }

  {
    QuietErrors quiet;
    device::prepare_device_folder(device);
  }

  if (read_text(outside / "precious") != PRECIOUS || std::distance(fs::directory_iterator(outside), fs::directory_iterator()) != 1) {
    std::fprintf(stderr, "something was written outside the device folder\n");
    std::abort();
  }
  struct stat page { };
  fs::path installed = device / "Windows" / "Vitrelo.htm";
  if (lstat(installed.c_str(), &page) == 0 && S_ISREG(page.st_mode) && page.st_mtim.tv_sec == device::HELP_PAGE_STAMP
      && page.st_nlink == 1 && read_text(installed) != device::help_page_text() && Kind(data[1] % KINDS) == Missing) {
    std::fprintf(stderr, "the installed page is not whole\n");
    std::abort();
  }
  return 0;
}
