/*
 * Drives the registry functions through handles and compares their results, output parameters and,
 * where saving matters, the text of the registry file. The tests share a fixture that creates keys
 * and gives access to that file. Most of them set output variables to a marker before a call, so a
 * value the call must leave alone can be told from one it must write or clear. The last test makes
 * single allocations fail in turn to see that errors come back as status codes.
 */
#include "registry_folder.h"

#include "tests/support/allocation_counter.h"

#include <cstring>

namespace {

using RegistryApi = RegistryFolder;

// Put into type and size before a query. Where a case expects this value afterwards, the call must
// not have written there, or was given no pointer to it.
constexpr DWORD untouched = 0xDDDDDDDD;
// Fills the data buffer before a query, so even one byte written by a call that should copy
// nothing is noticed.
constexpr uint8_t fill = 0xAB;

// One query and its expected outcome. The three flags choose which pointers are passed and which
// are null; size_in counts only when with_size is set. When data_copied is false the whole buffer
// must still hold the fill byte, which rules out a partial copy into a short buffer.
struct QueryCase {
  const char* label;
  const char16_t* name;
  bool want_type;
  bool with_buffer;
  bool with_size;
  DWORD size_in;
  LONG result;
  DWORD type_out;
  DWORD size_out;
  bool data_copied;
};

// The value "Text" holds u"abc" (8 bytes with the terminator), "Number" a DWORD.
const QueryCase query_cases[] = {
  { "type only", u"Text", true, false, false, 0, ERROR_SUCCESS, REG_SZ, untouched, false },
  { "size without a buffer", u"Text", true, false, true, 0, ERROR_SUCCESS, REG_SZ, 8, false },
  { "exact buffer", u"Text", true, true, true, 8, ERROR_SUCCESS, REG_SZ, 8, true },
  { "larger buffer reports the stored size", u"Text", false, true, true, 64, ERROR_SUCCESS, untouched, 8, true },
  { "short buffer", u"Text", true, true, true, 7, ERROR_MORE_DATA, REG_SZ, 8, false },
  { "zero-sized buffer", u"Number", true, true, true, 0, ERROR_MORE_DATA, REG_DWORD, 4, false },
  { "dword into 4 bytes", u"Number", true, true, true, 4, ERROR_SUCCESS, REG_DWORD, 4, true },
  { "missing value", u"Absent", true, true, true, 64, ERROR_FILE_NOT_FOUND, untouched, 64, false },
  { "buffer without a size", u"Text", true, true, false, 0, ERROR_INVALID_PARAMETER, untouched, untouched, false },
  { "case-insensitive name", u"NUMBER", true, true, true, 4, ERROR_SUCCESS, REG_DWORD, 4, true },
};

TEST_F(RegistryApi, QueryFollowsTheSizeAndTypeRules)
{
  HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test");
  const char16_t text[] = u"abc";
  DWORD number = 0x01020304;
  // sizeof counts bytes and includes the terminator: four units of two bytes give the 8 that the
  // cases expect. The registry stores that terminator as part of the data.
  ASSERT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);

  for (const QueryCase& test : query_cases) {
    SCOPED_TRACE(test.label);
    DWORD type = untouched;
    // Without a size pointer the variable keeps the marker, so the comparison below holds for
    // those cases too.
    DWORD size = test.with_size ? test.size_in : untouched;
    uint8_t buffer[64];
    std::memset(buffer, fill, sizeof buffer);
    LONG result = RegQueryValueExW(key, test.name, nullptr, test.want_type ? &type : nullptr,
        test.with_buffer ? buffer : nullptr, test.with_size ? &size : nullptr);
    EXPECT_EQ(result, test.result);
    EXPECT_EQ(type, test.type_out);
    EXPECT_EQ(size, test.size_out);
    // Every name other than "Text" is compared with the number, including "NUMBER", which finds
    // the same value in another case. "Absent" lands there too, but its case expects no copy, so
    // the pointer is not used.
    bool is_text = std::u16string_view(test.name) == u"Text";
    const void* expected = is_text ? static_cast<const void*>(text) : &number;
    if (test.data_copied)
      EXPECT_EQ(std::memcmp(buffer, expected, is_text ? sizeof text : 4), 0);
    else
      EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](uint8_t b) { return b == fill; }));
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryApi, DefaultValueIsTheEmptyNameOrNull)
{
  HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C1");
  DWORD size = 0;
  // A new key has no default value until one is set, so the query reports it as not found and not
  // as empty text.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  const char16_t command[] = u"\"\\Windows\\a.exe\"";
  // Written under the empty name and read back below with a null name, which shows that both reach
  // the same value.
  ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof command), ERROR_SUCCESS);
  char16_t read[32] = {};
  size = sizeof read;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(read), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_SZ));
  // The command has 16 characters, quotes included; with the terminator that is 17 units, or 34
  // bytes.
  EXPECT_EQ(size, 34u);
  EXPECT_EQ(std::u16string(read), command);
  // The file writes the default value as @ instead of a quoted name, and puts a backslash before
  // each quote and backslash of the text.
  EXPECT_NE(file_text().find("@=\"\\\"\\\\Windows\\\\a.exe\\\"\"\n"), std::string::npos) << file_text();
  RegCloseKey(key);
}

TEST_F(RegistryApi, CreateMakesIntermediateKeysAndReportsDisposition)
{
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                &key, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
  RegCloseKey(key);

  // The empty key is saved, with the case it was first written in.
  EXPECT_NE(file_text().find("\n[SOFTWARE\\\\Tamsford\\\\Vitrelo] "), std::string::npos) << file_text();

  // The same path in another case and with one trailing backslash must find the existing key. Two
  // trailing backslashes are refused in the test of bad arguments.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\TAMSFORD\\vitrelo\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                &key, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);

  // Only the full path was created, so opening the middle key proves that it was made on the way.
  HKEY middle = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Tamsford", 0, 0, &middle), ERROR_SUCCESS);
  HKEY below = nullptr;
  // A path relative to an open key reaches the same key as the full path, so nothing new is
  // created here.
  ASSERT_EQ(RegCreateKeyExW(middle, u"Vitrelo", 0, nullptr, 0, 0, nullptr, &below, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
  RegCloseKey(below);
  RegCloseKey(middle);
  // The lower-case spelling used for the second create must not have replaced or duplicated the
  // first one in the file.
  EXPECT_EQ(file_text().find("software"), std::string::npos);
}

TEST_F(RegistryApi, OpenAndCreateRefuseBadArguments)
{
  // A non-null marker: a failed open or create has to set the handle to null, so a caller cannot
  // go on with an old value.
  HKEY key = reinterpret_cast<HKEY>(uintptr_t(0x1234));
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", 0, 0, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // A leading backslash and an empty part inside or at the end of the path are refused.
  for (const char16_t* bad : { u"\\SOFTWARE", u"SOFTWARE\\\\Test", u"SOFTWARE\\\\" }) {
    key = reinterpret_cast<HKEY>(uintptr_t(0x1234));
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, bad, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
  }
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, nullptr, 0, 0, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  // The refused calls must not have left a file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(registry_file()));
}

// Deeper trees are refused, directly or below an open key, so the file
// never holds one that overflows the stack when it is written.
TEST_F(RegistryApi, KeyTreesStopAtTheirDeepestLevel)
{
  std::u16string deepest = u"K";
  // The path starts with one level and the loop adds the rest, so it ends with exactly
  // deepest_key_path levels. With a limit of 3 it would run for 1 and 2 and give K\K\K.
  for (size_t level = 1; level < registry::deepest_key_path; ++level)
    deepest += u"\\K";
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (deepest + u"\\K").c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
      ERROR_INVALID_PARAMETER);
  EXPECT_EQ(key, nullptr);
  key = create_key(HKEY_LOCAL_MACHINE, deepest.c_str());
  HKEY below = nullptr;
  // The depth counts from the root and not from the open key: a single further level below the
  // deepest key is one too many.
  EXPECT_EQ(RegCreateKeyExW(key, u"K", 0, nullptr, 0, 0, nullptr, &below, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(below, nullptr);
  RegCloseKey(key);
}

TEST_F(RegistryApi, ClosedAndForgedHandlesFail)
{
  HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test");
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A value that no call returned, to be refused in the same way as the closed handle.
  HKEY forged = reinterpret_cast<HKEY>(uintptr_t(0x5000));
  for (HKEY stale : { key, forged }) {
    DWORD value = 1;
    DWORD size = 4;
    DWORD name_size = 8;
    char16_t name[8];
    HKEY sub = nullptr;
    EXPECT_EQ(RegSetValueExW(stale, u"A", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(stale, u"A", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumValueW(stale, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueW(stale, u"A"), ERROR_INVALID_HANDLE);
    // A null path would mean the key itself, so only the handle can be the reason for the error.
    EXPECT_EQ(RegOpenKeyExW(stale, nullptr, 0, 0, &sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(stale), ERROR_INVALID_HANDLE);
  }
  // A new handle that reuses the slot is not reached through the old one.
  HKEY again = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test");
  // The value has to differ from the closed one, or the old handle would silently work on the new
  // key.
  EXPECT_NE(again, key);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  // Closing a predefined root succeeds although no call opened it.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// The Control page's scan: names in characters, data in bytes, and a value
// too large for either buffer stops the scan.
TEST_F(RegistryApi, EnumerationReportsShortBuffersAndTheEnd)
{
  HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C3");
  const char16_t name_data[] = u"Button 3";
  // 300 bytes do not fit the 260-byte data buffer below, while the name "Icon" does fit.
  std::vector<uint8_t> large(300, 7);
  ASSERT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name_data), sizeof name_data), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Icon", 0, REG_BINARY, large.data(), DWORD(large.size())), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name_data), sizeof name_data), ERROR_SUCCESS);

  char16_t name[260];
  BYTE data[260];
  DWORD name_size = 260, data_size = 260, type = 0;
  // Values come back in the order they were set: Name, Icon, then the default value. The name size
  // is returned in characters without the terminator, 4 for "Name"; the data size is in bytes with
  // it, 18 for "Button 3".
  ASSERT_EQ(RegEnumValueW(key, 0, name, &name_size, nullptr, &type, data, &data_size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Name");
  EXPECT_EQ(name_size, 4u);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(data_size, sizeof name_data);

  name_size = 4; // no room for the terminator
  data_size = 260;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &name_size, nullptr, &type, data, &data_size), ERROR_MORE_DATA);

  // Both sizes are input and output, so they must be set again before each call; otherwise the
  // results of the last call would serve as the buffer sizes.
  name_size = 260;
  data_size = 260;
  // The name would fit but the data does not, so the call fails and still reports the 300 bytes
  // needed.
  EXPECT_EQ(RegEnumValueW(key, 1, name, &name_size, nullptr, &type, data, &data_size), ERROR_MORE_DATA);
  EXPECT_EQ(data_size, 300u);
  data_size = 0;
  name_size = 260;
  // With a null data buffer a size of 0 is no error: the call succeeds and returns the size, which
  // lets a caller ask first and allocate afterwards.
  EXPECT_EQ(RegEnumValueW(key, 1, name, &name_size, nullptr, nullptr, nullptr, &data_size), ERROR_SUCCESS);
  EXPECT_EQ(data_size, 300u);
  EXPECT_EQ(std::u16string(name), u"Icon");

  name_size = 260;
  data_size = 260;
  // The default value takes part in the enumeration, with an empty name.
  ASSERT_EQ(RegEnumValueW(key, 2, name, &name_size, nullptr, &type, data, &data_size), ERROR_SUCCESS);
  EXPECT_EQ(name_size, 0u);
  EXPECT_EQ(name[0], u'\0');
  EXPECT_EQ(RegEnumValueW(key, 3, name, &name_size, nullptr, &type, data, &data_size), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(RegistryApi, DeleteValueIsSavedAndMissingValuesReportNotFound)
{
  HKEY key = create_key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test");
  DWORD value = 5;
  ASSERT_EQ(RegSetValueExW(key, u"Border", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
  EXPECT_NE(file_text().find("\"Border\"=dword:00000005\n"), std::string::npos);
  EXPECT_EQ(RegDeleteValueW(key, u"BORDER"), ERROR_SUCCESS);
  // Checked while the key is still open: the deletion must be in the file without waiting for a
  // close. The value was also found under another case.
  EXPECT_EQ(file_text().find("Border"), std::string::npos);
  EXPECT_EQ(RegDeleteValueW(key, u"Border"), ERROR_FILE_NOT_FOUND);
  // With no output pointers the query only asks whether the value exists.
  EXPECT_EQ(RegQueryValueExW(key, u"Border", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryApi, CurrentUserAndClassesRootStayInMemory)
{
  for (HKEY root : { HKEY_CURRENT_USER, HKEY_CLASSES_ROOT }) {
    HKEY key = create_key(root, u"Volatile");
    DWORD value = 3, size = 4, read = 0;
    ASSERT_EQ(RegSetValueExW(key, u"Kept", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    EXPECT_EQ(read, 3u);
    RegCloseKey(key);
  }
  // The key was made below two other roots, so the local machine must not show it, and with
  // nothing saved there the registry file does not exist.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Volatile", 0, 0, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(registry_file()));
}

}

// An allocation that fails anywhere inside a registry call makes the call
// return ERROR_NOT_ENOUGH_MEMORY, never throw; the next call succeeds.
TEST_F(RegistryApi, AFailedAllocationFailsTheCallWithoutAThrow)
{
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsford\\Vitrelo", 0, nullptr, 0, 0, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const std::u16string old_text = u"the value before";
  ASSERT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_text.c_str()),
                DWORD((old_text.size() + 1) * 2)),
      ERROR_SUCCESS);
  // Reads the value with no failure planned. The buffer starts as zeros and has room for both
  // texts, so the result is terminated.
  auto read_text = [&] {
    char16_t buffer[64] = {};
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    return std::u16string(buffer);
  };

  const std::u16string new_text = u"the value after the change";
  bool completed = false;
  int refused = 0;
  // Each round moves the failure one allocation further into the same call, so its allocations are
  // made to fail one after another. If the first five rounds were refused, the sixth would be the
  // one to succeed, with refused at 5.
  for (uint64_t failing = 0; !completed; ++failing) {
    // Bounds the loop, in case the call never gets through.
    ASSERT_LT(failing, 10000u);
    LONG status = 0;
    bool failed = false;
    {
      // The failure object lives for just this one call, and failed() is read before it is
      // destroyed. The checks come after the block because test macros and strings allocate too.
      testenv::FailingAllocation failure(failing);
      status = RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(new_text.c_str()),
          DWORD((new_text.size() + 1) * 2));
      failed = failure.failed();
    }
    // Ends the loop once a round passes with no failed allocation, even if the call returned an
    // error; the check below then reports that error as having no cause.
    completed = !failed;
    // Success ends the search even if an allocation failed, since a call may cope with that; the
    // new text must then be readable.
    if (status == ERROR_SUCCESS) {
      EXPECT_EQ(read_text(), new_text) << "allocation " << failing;
      break;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(status, LONG(ERROR_NOT_ENOUGH_MEMORY)) << "allocation " << failing;
    ++refused;
  }
  // At least one round must have been refused, or the loop would have tested nothing.
  EXPECT_GT(refused, 0);
  EXPECT_NE(file_text().find("\"Text\"=\"the value after the change\""), std::string::npos) << file_text();

  // Opening a key fails the same way and hands back no handle.
  for (uint64_t failing = 0;; ++failing) {
    ASSERT_LT(failing, 10000u);
    // A non-null marker, so the check below shows that a refused call sets the handle to null.
    HKEY opened = HKEY(uintptr_t(1));
    LONG status = 0;
    bool failed = false;
    {
      testenv::FailingAllocation failure(failing);
      status = RegCreateKeyExW(key, u"Below", 0, nullptr, 0, 0, nullptr, &opened, nullptr);
      failed = failure.failed();
    }
    if (!failed) {
      EXPECT_EQ(status, ERROR_SUCCESS);
      RegCloseKey(opened);
      break;
    }
    // The call succeeded in spite of a failed allocation, so it handed out a handle that must be
    // closed.
    if (status == ERROR_SUCCESS) {
      RegCloseKey(opened);
      break;
    }
    EXPECT_EQ(status, LONG(ERROR_NOT_ENOUGH_MEMORY)) << "allocation " << failing;
    EXPECT_EQ(opened, HKEY(NULL)) << "allocation " << failing;
  }
  RegCloseKey(key);
}
