/*
 * Drives the Win32 file calls on a device whose storage is a plain host folder, and compares
 * results and last-error codes with the expected ones. The tests work from two sides: small
 * helpers make, read and list files through the device's calls, while the fixture's host path lets
 * a test plant entries or look at what really reached the disk. Many tests walk a table of cases,
 * setting the last error to a known value before the call, because a code left by an earlier call
 * could otherwise pass as the new one. The last fixture moves the device onto a tiny file system
 * of its own to reach the point where storage runs out.
 */
#include "platform/win32.h"
#include "tests/support/program_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The default share of 0 keeps the file to this handle: until it is closed, another open that asks
// for access fails with a sharing violation. The caller owns the handle and has to close it.
HANDLE openFile(const std::u16string& path, DWORD access, DWORD disposition, DWORD share = 0)
{
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool writeText(HANDLE file, const std::string& text)
{
  // A short write counts as a failure here, even if the call itself reports success.
  DWORD written = 0;
  return WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
}

// Creates (or replaces) a device file holding the text.
void makeFile(const std::u16string& path, const std::string& text)
{
  HANDLE file = openFile(path, GENERIC_WRITE, CREATE_ALWAYS);
  // A failed ASSERT returns from this helper only; the test that called it goes on without the
  // file.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(writeText(file, text));
  EXPECT_TRUE(CloseHandle(file));
}

// Opens with read sharing, so it works beside other handles only if they do nothing but read and
// share reading too. The marker text for a failed open keeps that case apart from a file that is
// empty.
std::string readAll(const std::u16string& path)
{
  HANDLE file = openFile(path, GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  if (file == INVALID_HANDLE_VALUE)
    return "<cannot open>";
  std::string text;
  // With so small a buffer, any text longer than 7 bytes takes several reads and so also tests
  // that the file position moves on.
  char buffer[7];
  DWORD got = 0;
  // The end of a file is a successful read of zero bytes, so the count has to end the loop; the
  // return value alone would keep it running for ever.
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// Reads through the host's file system and not the device's calls, so it shows what is on disk
// even for names the device hides. A file that cannot be opened reads as no text.
std::string hostText(const fs::path& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the names in the order the search gives them, which the tests compare as it is. A search
// that finds nothing returns an empty list and leaves its last error for the caller.
std::vector<std::u16string> findAll(const std::u16string& pattern)
{
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do
    names.push_back(data.cFileName);
  while (FindNextFileW(search, &data));
  // Has to be read before FindClose, which may change it. It tells a list that ended normally from
  // one cut short by another error.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  return names;
}

// Cuts each UTF-16 unit to one byte, which is good enough for trace messages only: 0xD800 would
// become 0x00.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class Files : public testing::Test {
protected:
  // Runs before every test of the fixture, so no test sees files left by another.
  void SetUp() override { m_folder = testenv::freshDevice(); }
  fs::path m_folder;
};

TEST_F(Files, DevicePathsMatchWithoutCaseAndStayInsideTheDevice)
{
  makeFile(u"\\My Documents\\Shot.bmp", "pixels");
  // Each spelling has to resolve to the one file above: letter case is ignored, either slash
  // separates, a path without a leading slash starts at the root, and doubled separators count
  // once. Climbing with \.. stops at the root, so three of them still lead to \My Documents. Dots
  // and spaces at the end of a name are dropped.
  const char16_t* samePaths[] = {
    u"\\my documents\\SHOT.BMP",
    u"/My Documents/shot.bmp",
    u"My Documents\\shot.bmp",
    u"\\Windows\\..\\My Documents\\.\\shot.bmp",
    u"\\..\\..\\..\\My Documents\\shot.bmp",
    u"\\My Documents\\\\shot.bmp. ",
  };
  for (const char16_t* path : samePaths) {
    SCOPED_TRACE(narrow(path));
    EXPECT_EQ(GetFileAttributesW(path), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(readAll(path), "pixels");
  }
  // Replacing it under another case keeps the one host file and its name.
  makeFile(u"\\MY DOCUMENTS\\shot.BMP", "new");
  EXPECT_EQ(hostText(m_folder / "My Documents" / "Shot.bmp"), "new");
  EXPECT_EQ(findAll(u"\\My Documents\\*"), std::vector<std::u16string> { u"Shot.bmp" });
  // The root has no name of its own to look up, so it is tested both directly and as the place
  // where a path climbs back to.
  EXPECT_EQ(GetFileAttributesW(u"\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(u"\\windows\\.."), DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(Files, BadPathsFailAsThePlatformSays)
{
  makeFile(u"\\My Documents\\a.txt", "x");
  struct Case {
    std::u16string path;
    DWORD error;
  };
  // A missing or non-folder parent gives a path error, and only a missing last name gives a file
  // error. The two long cases pass different limits: the first has MAX_PATH + 1 units, while the
  // second has only 203 units, but its 200 letters take two bytes each in UTF-8, and the resulting
  // 400 bytes exceed the 255 a host name may have.
  const Case cases[] = {
    { u"", ERROR_PATH_NOT_FOUND },
    { u"\\Missing\\a.txt", ERROR_PATH_NOT_FOUND },
    { u"\\My Documents\\a.txt\\b.txt", ERROR_PATH_NOT_FOUND },
    { u"\\My Documents\\b.txt", ERROR_FILE_NOT_FOUND },
    { u"\\My Documents\\a<b", ERROR_INVALID_NAME },
    { u"\\My Documents\\c:b", ERROR_INVALID_NAME },
    { u"\\My Documents\\a*", ERROR_INVALID_NAME },
    { u"\\My Do?uments\\a.txt", ERROR_INVALID_NAME },
    { u"\\My Documents\\a\x01", ERROR_INVALID_NAME },
    { u"\\My Documents\\\xD800x", ERROR_INVALID_NAME },
    { u"\\...", ERROR_INVALID_NAME },
    { u"\\" + std::u16string(MAX_PATH, u'a'), ERROR_FILENAME_EXCED_RANGE },
    { u"\\" + std::u16string(200, u'\xE9') + u"\\a", ERROR_FILENAME_EXCED_RANGE },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path.substr(0, 40)));
    SetLastError(0);
    EXPECT_EQ(openFile(c.path, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
    // Opening a file and asking for its attributes must agree on the error, so the code is cleared
    // again between the two calls.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  // A null name gets a call of its own, since the table's strings cannot hold one.
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Links, device files, the registry's files and names the device cannot
// show are out of reach: nothing outside the device folder is read,
// written, listed or removed through them.
TEST_F(Files, NoHostPathIsReachable)
{
  // Lies beside the device folder on the host, so only a link can lead from the device to it.
  fs::path outside = m_folder.parent_path() / (m_folder.filename().string() + "-outside");
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "secret";
  fs::path documents = m_folder / "My Documents";
  fs::create_symlink(outside, documents / "folder-link");
  fs::create_symlink(outside / "secret.txt", documents / "file-link");
  // A FIFO is neither a plain file nor a folder; it covers the host's special files.
  ASSERT_EQ(mkfifo((documents / "pipe").c_str(), 0666), 0);
  // On the host a backslash is an ordinary letter of a name, but the device reads it as a
  // separator. No device path can spell this name, so a listing must not show it.
  std::ofstream(documents / "back\\slash") << "hidden";
  std::ofstream(m_folder / "system.reg") << "WINE REGISTRY Version 2\n";

  struct Case {
    std::u16string path;
    DWORD error;
  };
  // A link in the middle of a path makes the path count as missing, while a link, pipe or registry
  // file as the last name is refused. The changed case in some rows shows that the refusal holds
  // after names are matched without case.
  const Case cases[] = {
    { u"\\My Documents\\folder-link\\secret.txt", ERROR_PATH_NOT_FOUND },
    { u"\\My Documents\\FOLDER-LINK\\new.txt", ERROR_PATH_NOT_FOUND },
    { u"\\My Documents\\file-link", ERROR_ACCESS_DENIED },
    { u"\\My Documents\\pipe", ERROR_ACCESS_DENIED },
    { u"\\system.reg", ERROR_ACCESS_DENIED },
    { u"\\SYSTEM.REG.tmp", ERROR_ACCESS_DENIED },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    // The creating dispositions matter most: through the folder link, CREATE_ALWAYS on new.txt
    // would otherwise make a file outside.
    for (DWORD disposition : { DWORD(OPEN_EXISTING), DWORD(CREATE_ALWAYS), DWORD(OPEN_ALWAYS) }) {
      SetLastError(0);
      EXPECT_EQ(openFile(c.path, GENERIC_READ | GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(c.path.c_str()));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(hostText(outside / "secret.txt"), "secret");
  EXPECT_EQ(fs::directory_iterator(outside)->path().filename(), "secret.txt");
  // The delete calls above must not have removed the link itself either.
  EXPECT_TRUE(fs::is_symlink(documents / "file-link"));
  // The folder holds four host entries by now, two links, the pipe and the backslash name, and the
  // device shows none of them.
  EXPECT_TRUE(findAll(u"\\My Documents\\*").empty());
  EXPECT_EQ(findAll(u"\\*"), (std::vector<std::u16string> { u"My Documents", u"Program Files", u"Windows" }));
  EXPECT_EQ(hostText(m_folder / "system.reg"), "WINE REGISTRY Version 2\n");
}

TEST_F(Files, DispositionsCreateOpenAndTruncateAsThePlatformDoes)
{
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;      // the last error either way
    std::string text; // the file's contents afterwards ("-" none)
  };
  // CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file and still set ERROR_ALREADY_EXISTS,
  // which is how a caller learns that the file was there. The values 0 and 6 lie just outside the
  // valid dispositions, 1 to 5, and must leave the file as it was.
  const Case cases[] = {
    { CREATE_NEW, false, true, 0, "" },
    { CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old" },
    { CREATE_ALWAYS, false, true, 0, "" },
    { CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "" },
    { OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-" },
    { OPEN_EXISTING, true, true, 0, "old" },
    { OPEN_ALWAYS, false, true, 0, "" },
    { OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old" },
    { TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-" },
    { TRUNCATE_EXISTING, true, true, 0, "" },
    { 0, true, false, ERROR_INVALID_PARAMETER, "old" },
    { 6, false, false, ERROR_INVALID_PARAMETER, "-" },
  };
  const std::u16string path = u"\\My Documents\\f.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? ", exists" : ""));
    // Removes what the previous case left. The result is ignored because there may be no file.
    DeleteFileW(path.c_str());
    if (c.exists)
      makeFile(path, "old");
    // Starts from a code that no case expects. A row with error 0 therefore shows that a
    // successful open clears the last error itself.
    SetLastError(12345);
    HANDLE file = openFile(path, GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    // The handle shares nothing, so readAll below could not open the file while it is still open.
    if (file != INVALID_HANDLE_VALUE)
      CloseHandle(file);
    EXPECT_EQ(c.text == "-" ? GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES : readAll(path) == c.text, true);
  }
  SetLastError(0);
  // Truncating needs write access. The last case of the table left no file, so this error also
  // shows that the arguments are checked before the file is looked for.
  EXPECT_EQ(openFile(path, GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Files, AccessIsCheckedOnEachCall)
{
  makeFile(u"\\My Documents\\locked.txt", "keep");
  // Mode 0444 on the host is what the device shows as the read-only attribute. Root is not bound
  // by these bits, so in a run as root the refusals below have to come from the device's own
  // check.
  ASSERT_EQ(chmod((m_folder / "My Documents" / "locked.txt").c_str(), 0444), 0);
  HANDLE writeOnly = openFile(u"\\My Documents\\w.txt", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE readOnly = openFile(u"\\My Documents\\locked.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  char buffer[4];
  DWORD count = 99;
  OVERLAPPED overlapped {};
  // Closes what it opens, so that a later case does not meet a sharing violation. When the open
  // fails, && skips CloseHandle and the error of the open stays in place.
  auto opens = [](const char16_t* path, DWORD access, DWORD disposition) {
    HANDLE file = openFile(path, access, disposition);
    return file != INVALID_HANDLE_VALUE && CloseHandle(file);
  };
  struct Case {
    const char* what;
    std::function<bool()> call;
    DWORD error;
  };
  // The readOnly handle stays open during the whole table. The cases that write, replace or delete
  // locked.txt still expect ERROR_ACCESS_DENIED, so the read-only check must come before the one
  // for sharing.
  const Case cases[] = {
    { "read a write-only handle", [&] { return bool(ReadFile(writeOnly, buffer, 4, &count, nullptr)); },
        ERROR_ACCESS_DENIED },
    { "write a read-only handle", [&] { return bool(WriteFile(readOnly, "x", 1, &count, nullptr)); },
        ERROR_ACCESS_DENIED },
    { "open a read-only file to write", [&] { return opens(u"\\My Documents\\locked.txt", GENERIC_WRITE, OPEN_EXISTING); },
        ERROR_ACCESS_DENIED },
    { "replace a read-only file", [&] { return opens(u"\\My Documents\\locked.txt", GENERIC_READ, CREATE_ALWAYS); },
        ERROR_ACCESS_DENIED },
    { "delete a read-only file", [] { return bool(DeleteFileW(u"\\My Documents\\locked.txt")); },
        ERROR_ACCESS_DENIED },
    { "open a folder", [&] { return opens(u"\\my documents", GENERIC_READ, OPEN_EXISTING); }, ERROR_ACCESS_DENIED },
    { "open the root", [&] { return opens(u"\\", GENERIC_READ, OPEN_ALWAYS); }, ERROR_ACCESS_DENIED },
    { "delete a folder", [] { return bool(DeleteFileW(u"\\Windows")); }, ERROR_ACCESS_DENIED },
    { "delete a missing file", [] { return bool(DeleteFileW(u"\\Windows\\none")); }, ERROR_FILE_NOT_FOUND },
    { "write with an overlapped record", [&] { return bool(WriteFile(writeOnly, "x", 1, &count, &overlapped)); },
        ERROR_INVALID_PARAMETER },
    { "write from no buffer", [&] { return bool(WriteFile(writeOnly, nullptr, 1, &count, nullptr)); },
        ERROR_INVALID_PARAMETER },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A value no call would report, so that a count set to zero can be told from one left alone.
    count = 99;
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Speaks for the last case only, as the loop resets the count each time: a write without a
  // buffer fails and still sets its count to 0.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\locked.txt"), DWORD(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(readAll(u"\\My Documents\\locked.txt"), "keep");
  EXPECT_TRUE(CloseHandle(writeOnly));
  EXPECT_TRUE(CloseHandle(readOnly));
}

// A second open of a file must be allowed by the first one's share mode,
// and must itself allow the first one's access.
TEST_F(Files, ShareModesDecideWhoMayOpenAFileAgain)
{
  const std::u16string path = u"\\My Documents\\shared.txt";
  makeFile(path, "x");
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool opens;
  };
  // Both directions have to agree. In the second row the first open shares reading, but the second
  // one shares nothing and so refuses the reader already there. In the fifth the new reader meets
  // a first open that shares only writing. An open with no access, as in the last row, takes no
  // part in the check, so its share of 0 blocks nobody.
  const Case cases[] = {
    { R, SR, R, SR, true },
    { R, SR, R, 0, false },
    { R, SR, W, SR | SW, false },
    { W, SW, W, SW, true },
    { W, SW, R, SW, false },
    { R | W, SR | SW, R | W, SR | SW, true },
    { R, 0, R, SR, false },
    { 0, 0, R | W, 0, true },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess
                                    << "/" << c.secondShare);
    HANDLE first = openFile(path, c.firstAccess, OPEN_EXISTING, c.firstShare);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    SetLastError(0);
    HANDLE second = openFile(path, c.secondAccess, OPEN_EXISTING, c.secondShare);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.opens ? 0u : DWORD(ERROR_SHARING_VIOLATION));
    if (second != INVALID_HANDLE_VALUE)
      CloseHandle(second);
    // Both handles have to be gone before the next case, or they would count as earlier opens
    // there.
    CloseHandle(first);
  }
  // Sharing both reading and writing does not permit deletion; the file can go only once this
  // handle is closed.
  HANDLE open = openFile(path, R, OPEN_EXISTING, SR | SW);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  CloseHandle(open);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Files, ClosedAndForeignHandlesFail)
{
  HANDLE file = openFile(u"\\My Documents\\h.txt", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(writeText(file, "abc"));
  EXPECT_TRUE(CloseHandle(file));
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(u"\\My Documents\\*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // A new file takes the freed slot; the old handle still finds nothing.
  HANDLE reused = openFile(u"\\My Documents\\h.txt", GENERIC_READ, OPEN_EXISTING);
  char buffer[4];
  DWORD count = 0;
  // Covers a closed handle, the two values that mean no handle, and two live handles of the wrong
  // kind: a search and a module.
  for (HANDLE stale : { file, INVALID_HANDLE_VALUE, HANDLE(nullptr), search, HANDLE(GetModuleHandleW(nullptr)) }) {
    SetLastError(0);
    EXPECT_FALSE(WriteFile(stale, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReadFile(stale, buffer, 1, &count, nullptr));
    // The search handle is left out because FindClose would succeed on it and end the search that
    // the checks after the loop still need.
    if (stale != search) {
      EXPECT_FALSE(CloseHandle(stale));
      EXPECT_FALSE(FindClose(stale));
      EXPECT_FALSE(FindNextFileW(stale, &data));
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
  }
  // CloseHandle must refuse a search handle without harming it, so that FindClose then works
  // exactly once.
  EXPECT_FALSE(CloseHandle(search));
  EXPECT_TRUE(FindClose(search));
  EXPECT_FALSE(FindClose(search));
  // Asks for 4 bytes of a 3-byte file: the read succeeds with a count of 3, and the next one, at
  // the end, succeeds with 0.
  EXPECT_TRUE(ReadFile(reused, buffer, 4, &count, nullptr));
  EXPECT_EQ(std::string(buffer, count), "abc");
  EXPECT_TRUE(ReadFile(reused, buffer, 4, &count, nullptr));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(CloseHandle(reused));
}

TEST_F(Files, SearchesMatchWildcardsWithoutCaseInNameOrder)
{
  // The names are made out of order and in mixed case, so a sorted listing cannot come from the
  // order of creation. Each file holds 5 bytes, which the size check below relies on.
  for (const char16_t* name : { u"b.BMP", u"a.bmp", u"C.txt", u"notes", u"a1.txt", u"ab.txt", u"x.bmpx" })
    makeFile(std::u16string(u"\\My Documents\\") + name, "12345");
  ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Pictures", nullptr));
  using Names = std::vector<std::u16string>;
  struct Case {
    std::u16string pattern;
    Names names;
  };
  // A pattern has to match the whole name, so *.bmp leaves out x.bmpx, and ? stands for exactly
  // one letter, so a?.txt finds a1.txt but not a.bmp. As a special case *.* also matches names
  // without a dot, such as notes. The empty folder lists nothing, not even entries for itself and
  // its parent.
  const Case cases[] = {
    { u"\\My Documents\\*", { u"a.bmp", u"a1.txt", u"ab.txt", u"b.BMP", u"C.txt", u"notes", u"Pictures", u"x.bmpx" } },
    { u"\\my documents\\*.bmp", { u"a.bmp", u"b.BMP" } },
    { u"\\My Documents\\a?.txt", { u"a1.txt", u"ab.txt" } },
    { u"\\My Documents\\*.*", { u"a.bmp", u"a1.txt", u"ab.txt", u"b.BMP", u"C.txt", u"notes", u"Pictures", u"x.bmpx" } },
    { u"\\My Documents\\NOTES", { u"notes" } },
    { u"\\My Documents\\*s", { u"notes", u"Pictures" } },
    { u"\\My Documents\\*.jpg", {} },
    { u"\\My Documents\\Pictures\\*", {} },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.pattern));
    EXPECT_EQ(findAll(c.pattern), c.names);
  }
  WIN32_FIND_DATAW data;
  SetLastError(0);
  EXPECT_EQ(FindFirstFileW(u"\\My Documents\\*.jpg", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(u"\\Missing\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  // Wildcards are allowed in the last name only; one in a folder's name makes the path invalid,
  // although \My Documents would match it.
  EXPECT_EQ(FindFirstFileW(u"\\My*\\a.bmp", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));

  HANDLE search = FindFirstFileW(u"\\My Documents\\P*", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
  FindClose(search);
  search = FindFirstFileW(u"\\My Documents\\a.bmp", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // A FILETIME comes as two 32-bit halves. The high one is widened before the shift, which would
  // otherwise push its bits out.
  uint64_t written = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  // Brings the host's clock to the same scale: FILETIME counts steps of 100 ns from 1601, so
  // seconds are multiplied by 10,000,000 and moved by the distance from 1601 to 1970.
  uint64_t now = 116444736000000000ull + uint64_t(time(nullptr)) * 10000000ull;
  // The values are unsigned, so the smaller is taken from the larger to avoid wrapping round. Ten
  // minutes either way are allowed.
  EXPECT_LT(std::max(now, written) - std::min(now, written), 600ull * 10000000ull);
  FindClose(search);
}

TEST_F(Files, FoldersAreCreatedAndRemoved)
{
  struct Case {
    std::u16string path;
    bool creates;
    DWORD error;
  };
  // The rows depend on their order: the second and third need the folder made by the first.
  const Case cases[] = {
    { u"\\My Documents\\Shots", true, 0 },
    { u"\\my documents\\SHOTS", false, ERROR_ALREADY_EXISTS },
    { u"\\My Documents\\Shots\\2026", true, 0 },
    { u"\\Missing\\Shots", false, ERROR_PATH_NOT_FOUND },
    { u"\\", false, ERROR_ALREADY_EXISTS },
    { u"\\system.reg", false, ERROR_ACCESS_DENIED },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    SetLastError(0);
    EXPECT_EQ(bool(CreateDirectoryW(c.path.c_str(), nullptr)), c.creates);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(fs::is_directory(m_folder / "My Documents" / "Shots" / "2026"));
  // A folder that still holds something is refused, so the inner one has to go first.
  EXPECT_FALSE(RemoveDirectoryW(u"\\My Documents\\Shots"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(RemoveDirectoryW(u"\\My Documents\\shots\\2026"));
  EXPECT_TRUE(RemoveDirectoryW(u"\\My Documents\\Shots"));
  EXPECT_FALSE(fs::exists(m_folder / "My Documents" / "Shots"));
}

// Full storage: the device folder on a small tmpfs of its own.
class FullStorage : public testing::Test {
protected:
  void SetUp() override
  {
    // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does. It
    // therefore has to cope with a mount that was never made.
    if (geteuid() != 0)
      GTEST_SKIP() << "mounting a small tmpfs needs root; the full-storage case is not checked";
    m_mount = testenv::freshDevice().parent_path() / ("tmpfs-" + std::to_string(getpid()));
    fs::create_directories(m_mount);
    if (mount("tmpfs", m_mount.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs at " << m_mount << ": " << strerror(errno);
    m_mounted = true;
    device::DeviceConfig config;
    config.shell = false;
    // The device gets a folder below the mount point, so all it stores counts against the 64 KiB.
    config.folder = m_mount / "device";
    device::configure(config);
  }
  void TearDown() override
  {
    if (m_mounted) {
      // The lazy unmount works even if something still holds a file there. It has to come before
      // the removal, since a mount point in use cannot be removed.
      EXPECT_EQ(umount2(m_mount.c_str(), MNT_DETACH), 0) << strerror(errno);
    }
    if (!m_mount.empty())
      fs::remove(m_mount);
  }
  fs::path m_mount;
  bool m_mounted { false };
};

TEST_F(FullStorage, WritingPastTheEndOfStorageFailsWithDiskFull)
{
  HANDLE file = openFile(u"\\My Documents\\big.bmp", GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_WRITE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Four times the size of the whole file system, so the write is bound to run out of space.
  std::vector<char> data(256 * 1024, 'x');
  DWORD written = 0;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(file, data.data(), DWORD(data.size()), &written, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
  EXPECT_LT(written, data.size());
  // A failed write may still have stored its first part; the reported count must be exactly what
  // the host file holds.
  EXPECT_EQ(fs::file_size(m_mount / "device" / "My Documents" / "big.bmp"), written);
  EXPECT_TRUE(CloseHandle(file));
  // Deleting must still work on full storage, as it is the way to get space back.
  EXPECT_TRUE(DeleteFileW(u"\\My Documents\\big.bmp"));
}

}
