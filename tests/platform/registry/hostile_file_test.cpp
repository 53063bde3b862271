// Registry files tampered with from outside: planted links, a huge file, a
// file cut short at a line's end, names the API would refuse, and a storage
// that is full.
#include "registry_folder.h"

#include "platform/registry/format.h"
#include "tests/support/full_storage.h"

namespace {

using HostileRegistryFile = RegistryFolder;

// The result of the registry call that decided the outcome, with all that reached standard error
// meanwhile.
struct Captured {
  LONG result;
  std::string errors;
};

// Creates the settings key and sets a value in it.
Captured save_a_value()
{
  // Capturing covers both opening and saving, since a report may come from either. Google Test
  // allows one capture of a stream at a time, so a caller must end its own before calling this.
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(
      HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  // The key is set and closed only if it was created; otherwise the creation error is what the
  // caller gets.
  if (result == ERROR_SUCCESS) {
    DWORD border = 5;
    result = RegSetValueExW(key, u"Border", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&border), sizeof border);
    RegCloseKey(key);
  }
  return { result, testing::internal::GetCapturedStderr() };
}

// Reads in binary so that line endings compare exactly. A file that cannot be opened gives an
// empty string.
std::string read_bytes(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One link to plant and the outcome expected from a save. An empty report matches any output,
// because searching for an empty string succeeds at position 0.
struct PlantedLink {
  const char* label;
  const char* name;       // the link in the device folder
  bool target_exists;     // a file elsewhere, or a dangling link
  bool saves;             // whether the registry can still be saved
  const char* report;     // a part of standard error
};

TEST_F(HostileRegistryFile, APlantedLinkNeverRedirectsASave)
{
  const PlantedLink links[] = {
    { "temporary file linked to a file elsewhere", "system.reg.tmp", true, true, "" },
    { "dangling temporary file", "system.reg.tmp", false, true, "" },
    { "dangling lock file", "system.reg.lock", false, false, "system.reg.lock: it is a symbolic link" },
    { "registry file linked to a file elsewhere", "system.reg", true, false, "system.reg cannot be read (it is a symbolic link)" },
  };
  std::filesystem::path elsewhere = m_folder / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::string precious = "WINE REGISTRY Version 2\n\n[SOFTWARE\\\\Elsewhere] 0\n";
  for (const PlantedLink& link : links) {
    SCOPED_TRACE(link.label);
    // Each case starts without the previous case's link or saved file; create_symlink would fail
    // on a name already in use. Removing a link leaves its target alone, so the target is removed
    // separately below.
    for (const char* name : { "system.reg", "system.reg.tmp", "system.reg.lock" })
      std::filesystem::remove(m_folder / name);
    std::filesystem::path target = elsewhere / "precious";
    std::filesystem::remove(target);
    if (link.target_exists)
      std::ofstream(target, std::ios::binary) << precious;
    std::filesystem::create_symlink(target, m_folder / link.name);

    Captured saved = save_a_value();
    // Only success or failure is compared; the exact error code is left open and shown if the
    // check fails.
    EXPECT_EQ(saved.result == ERROR_SUCCESS, link.saves) << saved.result;
    EXPECT_NE(saved.errors.find(link.report), std::string::npos) << saved.errors;
    // A dangling link must still dangle afterwards: a save that wrote through it would have
    // created the target.
    EXPECT_EQ(std::filesystem::exists(target), link.target_exists);
    if (link.target_exists) {
      EXPECT_EQ(read_bytes(target), precious);
    }
    if (link.saves) {
      // symlink_status looks at the entry itself, whereas a plain status would follow a link and
      // accept the file behind it.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(registry_file())));
      EXPECT_NE(file_text().find("\"Border\"=dword:00000005"), std::string::npos);
    }
    if (std::string(link.name) == "system.reg") {
      // The link itself must also survive, neither replaced by a new file nor moved aside.
      EXPECT_TRUE(std::filesystem::is_symlink(registry_file()));
    }
  }
}

TEST_F(HostileRegistryFile, AHugeFileIsKeptAndTheRegistryRunsOnDefaults)
{
  write_file("WINE REGISTRY Version 2\n\n[SOFTWARE\\\\Tamsford\\\\Vitrelo] 0\n\"Border\"=dword:00000003\n");
  // 67108865 bytes, one more than the 64 MiB limit named in the report.
  const uintmax_t huge = (uintmax_t(64) << 20) + 1;
  std::filesystem::resize_file(registry_file(), huge); // sparse: costs no storage

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  // The key stands at the start of the file, so not finding it shows that no part of an oversized
  // file is used.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, 0, &key), ERROR_FILE_NOT_FOUND);
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("system.reg cannot be read (it is larger than 64 MiB"), std::string::npos) << report;
  // Saving must fail too, since it would replace contents that were never read. The size and the
  // absence of files moved aside confirm that the original stays in place.
  EXPECT_NE(save_a_value().result, ERROR_SUCCESS);
  EXPECT_EQ(std::filesystem::file_size(registry_file()), huge);
  EXPECT_TRUE(set_aside_files().empty());
}

// The device's own file cut after any of its lines, but the last, is
// damaged; the same lines without the device's header are a file written by
// hand and are taken as they are.
TEST_F(HostileRegistryFile, TheDevicesFileCutAtALineEndIsSetAside)
{
  // A second key matters here: many cuts contain the complete lines of First, and the open below
  // must still not find it.
  RegCloseKey(create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\First"));
  ASSERT_EQ(save_a_value().result, ERROR_SUCCESS);
  const std::string whole = file_text();
  const std::string header_line = std::string(registry::device_header_line) + "\n";
  ASSERT_NE(whole.find(header_line), std::string::npos);
  int line = 1;
  // Each pass keeps the text up to one newline. The condition leaves out the last newline, where
  // the file would be whole. The counter is the number of lines kept, and it advances on continue
  // as well.
  for (size_t end = whole.find('\n'); end + 1 < whole.size(); end = whole.find('\n', end + 1), ++line) {
    std::string cut = whole.substr(0, end + 1);
    SCOPED_TRACE("cut after line " + std::to_string(line));
    if (cut.find(header_line) == std::string::npos)
      continue; // only the first line: it says nothing of who wrote it
    // The same cut without the device's header must parse, which shows that the header alone makes
    // the missing closing line an error.
    std::string handwritten = std::string(cut).erase(cut.find(header_line), header_line.size());
    EXPECT_TRUE(registry::parse_registry(handwritten).tree);
    // Files moved aside in an earlier pass would upset the count of exactly one below.
    for (const auto& file : set_aside_files())
      std::filesystem::remove(file);
    write_file(cut);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\First", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("line " + std::to_string(line + 1) + ": the file ends before its closing line"),
        std::string::npos) << report;
    ASSERT_EQ(set_aside_files().size(), 1u);
    EXPECT_EQ(read_bytes(set_aside_files()[0]), cut);
  }
  // The counter ends at the number of lines in the whole file, so this guards against a loop that
  // ran over too little text.
  EXPECT_GT(line, 8);
}

// A text the parser must reject, with the line, counted from 1, and the exact reason it must give.
struct RefusedText {
  const char* label;
  std::string text;
  int line;
  const char* reason;
};

TEST_F(HostileRegistryFile, NamesAndLinesTheApiWouldRefuseAreRefused)
{
  const std::string start = "WINE REGISTRY Version 2\n[SOFTWARE] 0\n";
  const std::string device_start = "WINE REGISTRY Version 2\n" + std::string(registry::device_header_line) + "\n";
  const RefusedText refused[] = {
    { "NUL in a key name", start + "[SOFTWARE\\\\A\\x0000B] 0\n", 3, "a key name with a NUL character" },
    { "key name of 256 characters", start + "[SOFTWARE\\\\" + std::string(256, 'k') + "] 0\n", 3,
        "a key name longer than 255 characters" },
    { "a key after the closing line",
        device_start + "[A] 0\n" + std::string(registry::closing_line) + "\n\n[B] 0\n", 6, "a line after the closing line" },
  };
  for (const RefusedText& text : refused) {
    SCOPED_TRACE(text.label);
    registry::ParseResult result = registry::parse_registry(text.text);
    EXPECT_FALSE(result.tree);
    EXPECT_EQ(result.line, text.line);
    EXPECT_EQ(result.reason, text.reason);
  }
  // One character fewer than the refused name, to pin the limit at exactly 255.
  registry::ParseResult longest = registry::parse_registry(start + "[" + std::string(255, 'k') + "] 0\n");
  EXPECT_TRUE(longest.tree) << longest.reason;
}

using RegistryOnFullStorage = testenv::FullStorage;

// The program gets the error of its call; the user is told once.
TEST_F(RegistryOnFullStorage, EverySaveFailsAndIsReportedOnce)
{
  device::DeviceConfig config;
  // Replaces the folder the registry works in with one on the full storage, so it must come before
  // the first registry call.
  config.folder = fullFolder() / "device";
  device::configure(config);

  Captured first = save_a_value();
  Captured second = save_a_value();
  EXPECT_EQ(first.result, ERROR_CANTWRITE);
  EXPECT_EQ(second.result, ERROR_CANTWRITE);
  EXPECT_NE(first.errors.find("system.reg cannot be saved (No space left on device)"), std::string::npos)
      << first.errors;
  // The second call still returns its error above; only the message is not repeated.
  EXPECT_EQ(second.errors, "");
  // Neither a partial registry file nor the temporary one may remain after a failed save.
  EXPECT_FALSE(std::filesystem::exists(fullFolder() / "device" / "system.reg"));
  EXPECT_FALSE(std::filesystem::exists(fullFolder() / "device" / "system.reg.tmp"));
}

}
