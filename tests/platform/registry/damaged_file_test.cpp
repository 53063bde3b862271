/*
 * Puts broken registry files in place and checks what the next registry call does with them. A
 * file that can be read but not parsed is moved aside unchanged, reported on standard error with
 * its line, and replaced by an empty registry. Something that cannot be read as a file stays where
 * it is, and the call fails. The tests write the file directly and reach the parser only through
 * the registry functions.
 */
#include "registry_folder.h"

#include "platform/registry/format.h"

#include <sys/stat.h>

namespace {

using DamagedRegistryFile = RegistryFolder;

const std::string good_start = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
                               "[SOFTWARE\\\\Tamsford\\\\Vitrelo] 1700000000\n";
const std::string device_start = "WINE REGISTRY Version 2\n" + std::string(registry::device_header_line) + "\n"
                                 "[SOFTWARE\\\\Tamsford\\\\Vitrelo] 1700000000\n";

// Builds one header with 100001 levels, a single K and 100000 more, each after a backslash that
// the file format writes twice.
std::string too_deep_key()
{
  std::string header = "[K";
  for (int level = 0; level < 100000; ++level)
    header += "\\\\K";
  return header + "] 0\n";
}

// The text is the whole file, and line is the number, counted from 1, that the report must name.
struct Damage {
  const char* label;
  std::string text;
  int line;
};

const Damage damages[] = {
  { "the device's file cut in the middle of a line", device_start + "\"Border\"=dword:000", 4 },
  { "cut inside a continued value", good_start + "\"Blob\"=hex:01,02,\\\n", 7 },
  { "continuation swallowed by a blank line", good_start + "\"Blob\"=hex:01,02,\\\n\n\"A\"=dword:1\n", 8 },
  { "empty file", "", 1 },
  { "another format", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", 1 },
  { "unknown escape", good_start + "\"Name\"=\"C:\\dir\"\n", 7 },
  { "bad dword", good_start + "\"Border\"=dword:123456789\n", 7 },
  { "value before any key", "WINE REGISTRY Version 2\n\"Border\"=dword:00000001\n", 2 },
  { "broken UTF-8", good_start + "\"Name\"=\"\xC3\x28\"\n", 7 },
  { "unterminated string", good_start + "\"Name\"=\"abc\n", 7 },
  { "stray text", good_start + "Border=1\n", 7 },
  { "key tree deeper than the registry allows", good_start + too_deep_key(), 7 },
};

TEST_F(DamagedRegistryFile, IsMovedAsideReportedAndTheRegistryStartsEmpty)
{
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.label);
    // Files from the case before are removed, so the single file expected below can only come from
    // this one.
    for (const auto& file : set_aside_files())
      std::filesystem::remove(file);
    write_file(damage.text);

    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, 0, &key);
    std::string report = testing::internal::GetCapturedStderr();

    // Most of these texts hold this very key ahead of the damage. It must still be missing,
    // because nothing read before the bad line is kept.
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
    std::vector<std::filesystem::path> aside = set_aside_files();
    ASSERT_EQ(aside.size(), 1u) << report;
    // Opening changes nothing, so no new file is written in place of the moved one.
    EXPECT_FALSE(std::filesystem::exists(registry_file()));
    std::ifstream moved(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), damage.text);
    EXPECT_NE(report.find(aside[0].string()), std::string::npos) << report;
    EXPECT_NE(report.find("line " + std::to_string(damage.line) + ":"), std::string::npos) << report;
  }
}

TEST_F(DamagedRegistryFile, NeverReplacesAnEarlierSetAsideFile)
{
  for (int round = 0; round < 3; ++round) {
    // Overwrites the valid file that the create of the round before saved, so each round finds new
    // damage.
    write_file("damaged " + std::to_string(round));
    testing::internal::CaptureStderr();
    HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\After");
    testing::internal::GetCapturedStderr();
    RegCloseKey(key);
  }
  std::vector<std::filesystem::path> aside = set_aside_files();
  ASSERT_EQ(aside.size(), 3u);
  // Compared as a set, because the order in which the moved files are listed does not matter; all
  // three texts must have survived.
  std::set<std::string> contents;
  for (const auto& file : aside) {
    std::ifstream in(file, std::ios::binary);
    contents.insert(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  EXPECT_EQ(contents, (std::set<std::string> { "damaged 0", "damaged 1", "damaged 2" }));
  // The change that found the damage was still made, on an empty registry.
  EXPECT_NE(file_text().find("[SOFTWARE\\\\After] "), std::string::npos);
}

}

namespace {

// A registry file that exists but cannot be read (here: a pipe, which would
// also block a plain open, and a folder) is neither read nor replaced.
TEST_F(DamagedRegistryFile, AnUnreadableFileIsLeftAloneAndNothingIsSaved)
{
  for (bool pipe : { true, false }) {
    // Clears what the round before left, a pipe or a folder, so that the other kind can take its
    // place.
    std::filesystem::remove_all(registry_file());
    if (pipe)
      ASSERT_EQ(mkfifo(registry_file().c_str(), 0644), 0);
    else
      std::filesystem::create_directory(registry_file());
    HKEY key = nullptr;
    EXPECT_NE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr),
        ERROR_SUCCESS);
    if (key)
      RegCloseKey(key);
    // The same kind of object must still be there: the failed create neither replaced it with a
    // file nor, as the last check shows, moved it aside.
    EXPECT_EQ(std::filesystem::is_fifo(registry_file()), pipe);
    EXPECT_EQ(std::filesystem::is_directory(registry_file()), !pipe);
    EXPECT_TRUE(set_aside_files().empty());
  }
}

}
