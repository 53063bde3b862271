#include "platform/device/device.h"
#include "platform/device/help_page.h"
#include "tests/support/program_env.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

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
  fs::path folder = testenv::freshDevice();
  fs::path page = folder / "Windows" / "Vitrelo.htm";
  std::string source = testenv::readText(fs::path(VITRELO_SOURCE_DIR) / "docs" / "Vitrelo.htm");
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(device::help_page_text(), source);
  EXPECT_EQ(testenv::readText(page), source);
  EXPECT_EQ(modificationTime(page), device::HELP_PAGE_STAMP);
  EXPECT_FALSE(fs::exists(folder / "Windows" / "Vitrelo.htm.new"));
}

// An older page the device installed is brought up to date; a page that
// someone changed (its time is no longer the stamp) is kept.
TEST(HelpPage, AnInstalledCopyIsUpdatedAndAChangedOneKept)
{
  fs::path folder = testenv::freshDevice();
  fs::path page = folder / "Windows" / "Vitrelo.htm";
  device::DeviceConfig config = device::config();

  std::ofstream(page) << "<p>an older page</p>";
  setModificationTime(page, device::HELP_PAGE_STAMP);
  device::configure(config);
  EXPECT_EQ(testenv::readText(page), device::help_page_text());

  std::ofstream(page) << "<p>my own notes</p>";
  device::configure(config);
  EXPECT_EQ(testenv::readText(page), "<p>my own notes</p>");

  fs::remove(page);
  device::configure(config);
  EXPECT_EQ(testenv::readText(page), device::help_page_text());
}

}
