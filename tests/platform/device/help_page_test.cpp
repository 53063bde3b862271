#include "platform/device/device.h"
#include "platform/device/help_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A new device in an empty folder of its own.
fs::path freshDevice(const std::string& name)
{
  fs::path folder = fs::path(VITRELO_TEST_TMP) / "help_page" / name;
  fs::remove_all(folder);
  device::DeviceConfig config;
  config.shell = false;
  config.folder = folder;
  device::configure(config);
  return folder;
}

std::string readText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long modificationTime(const fs::path& path)
{
  struct stat info { };
  stat(path.c_str(), &info);
  return long(info.st_mtim.tv_sec);
}

void setModificationTime(const fs::path& path, long seconds)
{
  const struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The page the device ships is the one in docs/, and it is what a new
// device folder gets.
TEST(HelpPage, ANewDeviceFolderGetsThePage)
{
  fs::path folder = freshDevice(testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path page = folder / "Windows" / "Vitrelo.htm";
  std::string source = readText(fs::path(VITRELO_SOURCE_DIR) / "docs" / "Vitrelo.htm");
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(device::help_page_text(), source);
  EXPECT_EQ(readText(page), source);
  EXPECT_EQ(modificationTime(page), device::HELP_PAGE_STAMP);
  EXPECT_FALSE(fs::exists(folder / "Windows" / "Vitrelo.htm.new"));
}

// An older page the device installed is brought up to date; a page that
// someone changed (its time is no longer the stamp) is kept.
TEST(HelpPage, AnInstalledCopyIsUpdatedAndAChangedOneKept)
{
  fs::path folder = freshDevice(testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path page = folder / "Windows" / "Vitrelo.htm";
  device::DeviceConfig config = device::config();

  std::ofstream(page) << "<p>an older page</p>";
  setModificationTime(page, device::HELP_PAGE_STAMP);
  device::configure(config);
  EXPECT_EQ(readText(page), device::help_page_text());

  std::ofstream(page) << "<p>my own notes</p>";
  device::configure(config);
  EXPECT_EQ(readText(page), "<p>my own notes</p>");

  fs::remove(page);
  device::configure(config);
  EXPECT_EQ(readText(page), device::help_page_text());
}

// What the device finds where its folders and page should be, and what it
// says about it. Each start is a new device on the folder as it stands.
struct FoundInFolder {
  const char* label;
  void (*arrange)(const fs::path& folder); // on a started device's folder
  const char* report;                      // a part of standard error; "" for silence
  const char* absent;                      // never in standard error
};

// Root may write into any folder: the immutable flag makes the folder
// read-only for it too. Gives the reason the device must report.
std::string make_read_only(const fs::path& folder)
{
  if (geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    return std::strerror(EACCES);
  }
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0)
    ::close(fd);
  return set ? std::strerror(EPERM) : std::string("cannot make the folder immutable");
}

void make_writable(const fs::path& folder)
{
  if (geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_all);
    return;
  }
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0)
    ::close(fd);
}

TEST(HelpPage, TheDeviceLeavesAloneWhatItFindsAndSaysWhy)
{
  const FoundInFolder cases[] = {
    { "a file named My Documents",
        [](const fs::path& folder) {
          fs::remove_all(folder / "My Documents");
          std::ofstream(folder / "My Documents") << "not a folder";
        },
        "My Documents is a file where the device keeps a folder", "No such file" },
    { "a folder at the help page's name",
        [](const fs::path& folder) {
          fs::remove(folder / "Windows" / "Vitrelo.htm");
          fs::create_directory(folder / "Windows" / "Vitrelo.htm");
        },
        "Vitrelo.htm is a folder; it is left alone", "cannot install" },
    { "a pipe at the help page's name, which would block a reader",
        [](const fs::path& folder) {
          fs::remove(folder / "Windows" / "Vitrelo.htm");
          mkfifo((folder / "Windows" / "Vitrelo.htm").c_str(), 0644);
        },
        "Vitrelo.htm is a device file or pipe; it is left alone", "cannot install" },
  };
  for (const FoundInFolder& c : cases) {
    SCOPED_TRACE(c.label);
    fs::path folder = freshDevice("found");
    c.arrange(folder);
    testing::internal::CaptureStderr();
    device::configure(device::config());
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    EXPECT_EQ(report.find(c.absent), std::string::npos) << report;
  }
}

TEST(HelpPage, OneDeviceNameIsOneFile)
{
  fs::path windows = freshDevice("one_name") / "Windows";
  fs::remove(windows / "Vitrelo.htm");
  std::ofstream(windows / "VITRELO.HTM") << "<p>mine</p>";
  testing::internal::CaptureStderr();
  device::configure(device::config());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(windows))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string> { "VITRELO.HTM" });
  EXPECT_EQ(readText(windows / "VITRELO.HTM"), "<p>mine</p>");
}

// A page that cannot be installed is reported with the reason the folder
// gave, not with one left over from cleaning up.
TEST(HelpPage, AReadOnlyWindowsFolderReportsTheRealReason)
{
  fs::path windows = freshDevice("read_only") / "Windows";
  fs::remove(windows / "Vitrelo.htm");
  std::string reason = make_read_only(windows);
  testing::internal::CaptureStderr();
  device::configure(device::config());
  std::string report = testing::internal::GetCapturedStderr();
  make_writable(windows);
  EXPECT_NE(report.find("cannot install the help page " + (windows / "Vitrelo.htm").string() + ": " + reason),
      std::string::npos) << report;
}

}
