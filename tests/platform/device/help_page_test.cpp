#include "platform/device/device.h"
#include "platform/device/help_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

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

}
