// A small tmpfs mounted for one test and filled to its last byte, for what
// must happen when the storage is full. Mounting needs root: without it the
// test is skipped with a message.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace testenv {

class FullStorage : public testing::Test {
protected:
  void SetUp() override;
  // Unmounts even when the test failed.
  void TearDown() override;

  // The mounted folder: new empty files and folders can be made in it, no byte can be written.
  const std::filesystem::path& fullFolder() const { return m_mount; }

private:
  std::filesystem::path m_mount;
  bool m_mounted { false };
};

}
