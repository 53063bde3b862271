/*
 * Claims key combinations under several process numbers and checks who holds each one afterwards.
 * set_current_process chooses in whose name the next Win32 call acts, and hot_key_for reads the
 * resulting registration back. Registrations are shared between the processes, so the order of
 * claims and releases within a test matters. The last test reaches UnregisterFunc1 through a
 * library lookup instead of a direct call.
 */
#include "platform/user/hot_keys.h"
#include "platform/win32/kernel.h"
#include "tests/platform/user/user_fixture.h"

namespace {

using HotKeys = usertest::UserTest;

// A combination has one holder: a second claim fails until the holder lets
// go, UnregisterFunc1 frees it whoever holds it, MOD_KEYUP does not make a
// new combination.
TEST_F(HotKeys, ACombinationHasOneHolder)
{
  user::set_current_process(0);
  EXPECT_TRUE(RegisterHotKey(NULL, 0xC1, MOD_WIN, 0xC1));
  user::set_current_process(1);
  SetLastError(0);
  EXPECT_FALSE(RegisterHotKey(NULL, 5, MOD_WIN | MOD_KEYUP, 0xC1));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_HOTKEY_ALREADY_REGISTERED));
  EXPECT_TRUE(RegisterHotKey(NULL, 5, MOD_CONTROL, 0xC1)) << "another combination of the key";
  // An id counts within its own process: process 1 holds id 5 at this point, so 0xC1 finds nothing
  // to release.
  EXPECT_FALSE(UnregisterHotKey(NULL, 0xC1)) << "process 0's registration";

  // Releases by modifiers and key, not by id, which is why process 1 can drop process 0's claim;
  // the second call finds none left.
  EXPECT_TRUE(UnregisterFunc1(MOD_WIN, 0xC1));
  EXPECT_FALSE(UnregisterFunc1(MOD_WIN, 0xC1));
  EXPECT_FALSE(user::hot_key_for(MOD_WIN, 0xC1));
  EXPECT_TRUE(RegisterHotKey(NULL, 0xC1, MOD_WIN, 0xC1));
  std::optional<user::HotKey> holder = user::hot_key_for(MOD_WIN, 0xC1);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->process, 1);
  EXPECT_EQ(holder->window, HWND(NULL));
  EXPECT_EQ(holder->id, 0xC1);
  EXPECT_TRUE(UnregisterHotKey(NULL, 0xC1));
  EXPECT_FALSE(user::hot_key_for(MOD_WIN, 0xC1));
  // The release by id 0xC1 left process 1's other claim, id 5, in place.
  EXPECT_TRUE(user::hot_key_for(MOD_CONTROL, 0xC1));
  user::set_current_process(0);
}

TEST_F(HotKeys, RegistrationsEndWithTheirProcessOrWindow)
{
  user::set_current_process(1);
  HWND window = make_window({ 0, 0, 10, 10 });
  EXPECT_TRUE(RegisterHotKey(NULL, 1, MOD_WIN, 0xC2));
  EXPECT_TRUE(RegisterHotKey(window, 2, MOD_WIN, 0xC3));
  user::set_current_process(2);
  EXPECT_TRUE(RegisterHotKey(NULL, 3, MOD_WIN, 0xC4));
  SetLastError(0);
  EXPECT_FALSE(RegisterHotKey(window, 4, MOD_WIN, 0xC5)) << "another process's window";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(RegisterHotKey(NULL, 4, MOD_WIN, 0)) << "no key";
  // 0x1C1 has the low byte 0xC1, so a key cut to eight bits would wrongly be accepted here.
  EXPECT_FALSE(RegisterHotKey(NULL, 4, MOD_WIN, 0x1C1)) << "no key";

  user::set_current_process(0);
  // Takes both claims of process 1, with and without a window, while 0xC4 stays with process 2.
  user::destroy_process_windows(1);
  EXPECT_FALSE(user::hot_key_for(MOD_WIN, 0xC2));
  EXPECT_FALSE(user::hot_key_for(MOD_WIN, 0xC3));
  EXPECT_TRUE(user::hot_key_for(MOD_WIN, 0xC4));
  user::set_current_process(2);
  HWND second = make_window({ 0, 0, 10, 10 });
  EXPECT_TRUE(RegisterHotKey(second, 5, MOD_WIN, 0xC5));
  DestroyWindow(second);
  EXPECT_FALSE(user::hot_key_for(MOD_WIN, 0xC5)) << "gone with its window";
  user::reset();
  EXPECT_FALSE(user::hot_key_for(MOD_WIN, 0xC4));
}

}

namespace {

using CoreLibrary = usertest::UserTest;

// The device's coredll.dll hands out the table's UnregisterFunc1.
TEST_F(CoreLibrary, UnregisterFunc1IsFetchedByName)
{
  HMODULE coredll = LoadLibraryW(u"coredll.dll");
  ASSERT_NE(coredll, nullptr);
  FARPROC entry = GetProcAddressW(coredll, u"UnregisterFunc1");
  ASSERT_NE(entry, nullptr);
  auto unregister = reinterpret_cast<BOOL (*)(UINT, UINT)>(reinterpret_cast<void (*)()>(entry));
  EXPECT_TRUE(RegisterHotKey(NULL, 1, MOD_WIN, 0xC1));
  EXPECT_TRUE(unregister(MOD_WIN, 0xC1));
  EXPECT_FALSE(user::hot_key_for(MOD_WIN, 0xC1));
  EXPECT_TRUE(FreeLibrary(coredll));
}

}
