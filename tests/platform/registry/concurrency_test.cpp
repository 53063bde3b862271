#include "registry_folder.h"

#include <sys/wait.h>

namespace {

using RegistryProcesses = RegistryFolder;

constexpr int rounds = 150;

// Writes `rounds` values named after the writer; returns how many failed.
int write_values(HKEY key, char16_t writer)
{
  int failures = 0;
  for (int i = 0; i < rounds; ++i) {
    std::u16string name = std::u16string(1, writer) + u"_";
    for (char digit : std::to_string(i))
      name += char16_t(digit);
    DWORD value = DWORD(i);
    failures += RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS;
  }
  return failures;
}

// Two processes keep saving different values into the same key at once;
// each change is made on the newest file, so none is lost.
TEST_F(RegistryProcesses, ConcurrentWritersLoseNoUpdate)
{
  HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(write_values(key, u'C'));
  EXPECT_EQ(write_values(key, u'P'), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The parent's open key sees the child's values too.
  DWORD count = 0;
  char16_t name[32];
  for (DWORD name_size = 32; RegEnumValueW(key, count, name, &name_size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       name_size = 32)
    ++count;
  EXPECT_EQ(count, DWORD(2 * rounds));
  for (const char16_t* last : { u"C_149", u"P_149" }) {
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, last, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, DWORD(rounds - 1));
  }
  RegCloseKey(key);
  EXPECT_FALSE(std::filesystem::exists(registry_file().string() + ".tmp"));
}

}
