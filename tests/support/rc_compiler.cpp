/*
 * Turns resource script text into binary resources by running the compiler in a scratch folder,
 * and registers the result as a module whose bytes are kept for the life of the process.
 */
#include "tests/support/rc_compiler.h"

#include "platform/kernel/module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace testenv {

std::vector<unsigned char> compileResources(const std::string& script)
{
  // Process id and counter together keep the folders apart, between parallel test processes and
  // between calls within one.
  static std::atomic<int> counter { 0 };
  std::filesystem::path folder = std::filesystem::path(VITRELO_TEST_TMP) / "rc"
      / (std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "test.rc") << script;
  // Names relative to the folder: llvm-rc takes an absolute /path for an option.
  std::string command = "cd '" + folder.string() + "' && '" VITRELO_LLVM_RC "' -no-preprocess -c 65001 -fo test.res test.rc";
  EXPECT_EQ(std::system(command.c_str()), 0) << script;
  std::ifstream in(folder / "test.res", std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  return bytes;
}

HINSTANCE resourceModule(const std::string& script)
{
  // Growing a deque at its end does not move the elements, so the pointers given to earlier
  // modules stay valid.
  static std::deque<std::vector<unsigned char>> kept;
  static int serial = 0;
  kept.push_back(compileResources(script));
  std::u16string path = u"\\Windows\\test" + std::u16string(1, char16_t(u'a' + serial++ % 26)) + u".dll";
  return kernel::register_module(path, kept.back().data(), kept.back().size());
}

}
