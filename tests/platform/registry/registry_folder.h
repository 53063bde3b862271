// A fresh device folder for each test, so system.reg starts absent.
#pragma once

#include "platform/device/device.h"
#include "platform/registry/tree.h"
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Derived suites may call the registry as soon as a test body starts, because SetUp has already
// pointed the device at the new folder.
class RegistryFolder : public testing::Test {
protected:
  void SetUp() override
  {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id together keep tests that run at the same time out of each
    // other's folders.
    m_folder = std::filesystem::path(VITRELO_TEST_TMP) / "registry"
        / (std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(getpid()));
    // A process id can come round again, so leftovers of an earlier run are cleared first.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    device::DeviceConfig config;
    config.folder = m_folder;
    device::configure(config);
  }

  void TearDown() override { std::filesystem::remove_all(m_folder); }

  std::filesystem::path registry_file() const { return m_folder / "system.reg"; }

  std::string file_text() const
  {
    std::ifstream in(registry_file(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void write_file(const std::string& text) const
  {
    // The temporary stream truncates the existing file and closes at the end of the statement, so
    // the text is written out before the next registry call.
    std::ofstream(registry_file(), std::ios::binary) << text;
  }

  // Files whose name starts with system.reg.bad, the ones moved aside.
  std::vector<std::filesystem::path> set_aside_files() const
  {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
      if (entry.path().filename().string().starts_with("system.reg.bad"))
        found.push_back(entry.path());
    // Directory iteration has no defined order.
    std::sort(found.begin(), found.end());
    return found;
  }

  std::filesystem::path m_folder;
};

// Lowest byte first: 10 becomes 0a 00 00 00.
inline std::vector<uint8_t> dword_bytes(DWORD value)
{
  return { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
}

inline HKEY create_key(HKEY root, const char16_t* path)
{
  HKEY key = nullptr;
  // An ASSERT cannot be used in a function that returns a value, so a failure is recorded and the
  // test goes on. The caller closes the key.
  EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  return key;
}
