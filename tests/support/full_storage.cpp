/*
 * Prepares a folder on a 64 KB tmpfs that has no byte left. SetUp mounts it and fills it through
 * one file; without root or the mount the test is skipped. TearDown runs in either case and
 * unmounts only what m_mounted says was mounted.
 */
#include "tests/support/full_storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testenv {

void FullStorage::SetUp()
{
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // The test's name and the process id keep test programs that run side by side apart.
  m_mount = std::filesystem::path(VITRELO_TEST_TMP) / "full"
      / (std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(getpid()));
  std::filesystem::create_directories(m_mount);
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting a small tmpfs as a full storage needs root";
  if (::mount("tmpfs", m_mount.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs as a full storage: " << std::strerror(errno);
  m_mounted = true;
  int filler = ::open((m_mount / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(filler, 0) << std::strerror(errno);
  char block[4096] = {};
  while (::write(filler, block, sizeof block) > 0) { }
  // Saved before close(), which may change errno.
  int error = errno;
  ::close(filler);
  ASSERT_EQ(error, ENOSPC) << std::strerror(error);
}

void FullStorage::TearDown()
{
  // MNT_DETACH takes the mount away even while a file in it is still open.
  if (m_mounted && ::umount2(m_mount.c_str(), MNT_DETACH) != 0)
    ADD_FAILURE() << "cannot unmount " << m_mount << ": " << std::strerror(errno);
  m_mounted = false;
  std::error_code ignored;
  std::filesystem::remove_all(m_mount, ignored);
}

}
