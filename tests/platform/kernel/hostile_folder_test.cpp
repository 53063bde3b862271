// Links planted in the device folder, at every name the device writes (a
// capture, the help page and its folders, the registry's files): nothing is
// ever written through one, and a file that shares its data with a file
// outside (a hard link) is replaced, never written into.
#include "platform/device/device.h"
#include "platform/device/help_page.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Tells what stands at the name before the device writes. A dangling link points to an outside
// file that does not exist, so writing through it would create one. A hard link looks like a plain
// file, and only its link count gives it away.
enum class Plant { LinkToFile, LinkToFolder, DanglingLink, HardLink };
enum class Writer { Capture, DeviceStart, RegistrySave };
// LinkLeft means the link is still there, OwnFile a plain file that shares its data with no other
// name, and Gone that nothing is left at the name, as with a temporary file after its use.
enum class After { LinkLeft, OwnFile, Gone };

struct PlantedName {
  const char* label;
  const char* name; // in the device folder
  Plant plant;
  Writer writer;
  After after;        // what the name is afterwards
  const char* report; // a part of standard error
  const char* missing = nullptr; // a name removed before the write
};

// The rows for the help page's temporary name also remove the page itself, so that the device has
// to write it anew at its start. A link at a final name is left in place, while one at a temporary
// name is cleared away and the write goes on.
const PlantedName planted[] = {
  { "capture over a link", "My Documents/shot.bmp", Plant::LinkToFile, Writer::Capture, After::LinkLeft, "" },
  { "capture over a hard link", "My Documents/shot.bmp", Plant::HardLink, Writer::Capture, After::OwnFile, "" },
  { "help page is a link", "Windows/Vitrelo.htm", Plant::LinkToFile, Writer::DeviceStart, After::LinkLeft,
      "Vitrelo.htm is a symbolic link; it is left alone" },
  { "help page's temporary name is a link", "Windows/Vitrelo.htm.new", Plant::LinkToFile, Writer::DeviceStart,
      After::Gone, "", "Windows/Vitrelo.htm" },
  { "dangling link at the help page's temporary name", "Windows/Vitrelo.htm.new", Plant::DanglingLink,
      Writer::DeviceStart, After::Gone, "", "Windows/Vitrelo.htm" },
  { "help page is a hard link", "Windows/Vitrelo.htm", Plant::HardLink, Writer::DeviceStart, After::OwnFile, "" },
  { "Windows is a link", "Windows", Plant::LinkToFolder, Writer::DeviceStart, After::LinkLeft,
      "Windows is a symbolic link where the device keeps a folder" },
  { "Program Files is a link", "Program Files", Plant::LinkToFolder, Writer::DeviceStart, After::LinkLeft,
      "Program Files is a symbolic link where the device keeps a folder" },
  { "registry file is a hard link", "system.reg", Plant::HardLink, Writer::RegistrySave, After::OwnFile, "" },
  { "registry's temporary file is a link", "system.reg.tmp", Plant::LinkToFile, Writer::RegistrySave, After::Gone, "" },
};

std::string read_text(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class HostileDeviceFolder : public testing::Test {
protected:
  void SetUp() override
  {
    // The process id keeps parallel runs apart; leftovers of an earlier run with the same id are
    // removed first.
    m_base = fs::path(VITRELO_TEST_TMP) / "hostile_folder" / std::to_string(getpid());
    fs::remove_all(m_base);
    fs::create_directories(outside_folder());
  }
  void TearDown() override { fs::remove_all(m_base); }

  fs::path device_folder() const { return m_base / "device"; }
  fs::path outside_folder() const { return m_base / "elsewhere"; }
  fs::path outside_file() const { return outside_folder() / "precious"; }

  // Calling this again on the same folder acts as a restart, which the DeviceStart cases use to
  // make the device write over a planted name.
  void start_device()
  {
    device::DeviceConfig config;
    config.shell = false;
    config.folder = device_folder();
    device::configure(config);
  }

  // A started device, then the name planted in it.
  void plant(const PlantedName& c)
  {
    // Every case starts from nothing, so a link of the previous one cannot linger. remove_all
    // deletes links themselves and does not follow them. The device starts before the planting, so
    // that its folders and files exist to be replaced.
    fs::remove_all(device_folder());
    fs::remove_all(outside_folder());
    fs::create_directories(outside_folder());
    start_device();
    std::ofstream(outside_file(), std::ios::binary) << m_precious;
    // The device would bring a page of its own stamp up to date.
    const struct timespec stamp[2] = { { device::HELP_PAGE_STAMP, 0 }, { device::HELP_PAGE_STAMP, 0 } };
    // Has to follow the writing of the text, which would set a new time. A hard link shares the
    // stamp with the outside file, and a link leads to it, so either looks like a page the device
    // should renew.
    utimensat(AT_FDCWD, outside_file().c_str(), stamp, 0);
    if (c.missing)
      fs::remove(device_folder() / c.missing);
    fs::path name = device_folder() / c.name;
    // Clears a file or a whole folder alike, since making a link fails where the name is already
    // taken.
    fs::remove_all(name);
    switch (c.plant) {
    case Plant::LinkToFile:
      fs::create_symlink(outside_file(), name);
      break;
    case Plant::LinkToFolder:
      fs::create_directory_symlink(outside_folder(), name);
      break;
    case Plant::DanglingLink:
      fs::create_symlink(outside_folder() / "missing", name);
      break;
    case Plant::HardLink:
      // Works only within one file system, which is why both folders lie under the same base.
      fs::create_hard_link(outside_file(), name);
      break;
    }
  }

  void write(Writer writer)
  {
    switch (writer) {
    case Writer::Capture: {
      HANDLE file = CreateFileW(u"\\My Documents\\shot.bmp", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
          FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD written = 0;
      // A refused open is a valid outcome here, as in the case of a capture over a link; the test
      // judges by the files and not by this call.
      if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, "BM", 2, &written, nullptr);
        CloseHandle(file);
      }
      break;
    }
    case Writer::DeviceStart:
      start_device();
      break;
    case Writer::RegistrySave: {
      // Sets one value and closes the key. The test expects the registry's file to have been
      // written by the time this returns.
      HKEY key = nullptr;
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
          nullptr);
      DWORD border = 5;
      RegSetValueExW(key, u"Border", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&border), sizeof border);
      RegCloseKey(key);
      break;
    }
    }
  }

  fs::path m_base;
  const std::string m_precious = "precious, outside the device";
};

TEST_F(HostileDeviceFolder, NoFileTheDeviceWritesIsWrittenThroughALink)
{
  for (const PlantedName& c : planted) {
    SCOPED_TRACE(c.label);
    plant(c);
    // Begins after the planting, so messages from the first start of the device do not get into
    // the report.
    testing::internal::CaptureStderr();
    write(c.writer);
    std::string report = testing::internal::GetCapturedStderr();

    EXPECT_EQ(read_text(outside_file()), m_precious);
    // The outside folder holds just the precious file. A write through the dangling link or a
    // linked folder would add a second entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside_folder()), fs::directory_iterator()), 1)
        << "nothing is made in a folder outside";
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    fs::path name = device_folder() / c.name;
    struct stat info { };
    // lstat looks at the name itself. stat would follow a link, and a dangling one would seem not
    // to exist.
    bool exists = lstat(name.c_str(), &info) == 0;
    switch (c.after) {
    case After::LinkLeft:
      EXPECT_TRUE(exists && S_ISLNK(info.st_mode));
      break;
    case After::OwnFile:
      // A count of 1 shows that the name was given a new file; one still joined to the outside
      // file would have 2.
      EXPECT_TRUE(exists && S_ISREG(info.st_mode) && info.st_nlink == 1) << info.st_nlink;
      break;
    case After::Gone:
      EXPECT_FALSE(exists);
      break;
    }
  }
  // What each writer writes did arrive where no link stood in the way.
  EXPECT_EQ(read_text(device_folder() / "Windows" / "Vitrelo.htm"), device::help_page_text());
}

// Writing into a file that is linked elsewhere keeps its contents, in a file
// of its own.
TEST_F(HostileDeviceFolder, AnOpenForWritingUnsharesAHardLinkedFileWithItsContents)
{
  // Has to come first, because the link is placed in the My Documents folder that the device
  // makes.
  start_device();
  std::ofstream(outside_file(), std::ios::binary) << m_precious;
  fs::create_hard_link(outside_file(), device_folder() / "My Documents" / "notes.txt");
  // OPEN_EXISTING keeps what the file holds, so the old text has to be carried over into the new
  // file before anything is written.
  HANDLE file = CreateFileW(u"\\My Documents\\notes.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "PRE", 3, &written, nullptr));
  CloseHandle(file);
  EXPECT_EQ(read_text(outside_file()), m_precious);
  // The write starts at position 0 and covers three letters, so "precious, ..." becomes "PREcious,
  // ..." in the device's file alone.
  EXPECT_EQ(read_text(device_folder() / "My Documents" / "notes.txt"), "PRE" + m_precious.substr(3));
  EXPECT_EQ(fs::hard_link_count(device_folder() / "My Documents" / "notes.txt"), 1u);
}

}
