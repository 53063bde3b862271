/*
 * Loads, looks up and frees device libraries that exist only as functions registered under a path.
 * Registering an export makes the library loadable; loads are then counted per library, and its
 * handle turns stale when the last one is freed. The registration outlives the handle and is
 * shared by the tests, so each test that provides exports uses a library name of its own. The
 * program's module takes part in the same calls but is never released.
 */
#include "platform/kernel/libraries.h"
#include "platform/kernel/module.h"
#include "platform/win32/kernel.h"
#include "res/embedded.h"

#include <gtest/gtest.h>

namespace {

// The two functions return different numbers, so the result of a call tells which of them was
// found.
INT_PTR WINAPI answer() { return 42; }

INT_PTR WINAPI other_answer() { return 7; }

TEST(Libraries, ADeviceLibraryLoadsByAnyFormOfItsNameAndGoesWithItsLastFree)
{
  kernel::provide_export(u"\\Windows\\testlib.dll", u"Answer", &answer);
  HMODULE first = LoadLibraryW(u"testlib.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadLibraryW(u"\\WINDOWS\\TestLib.DLL"), first);
  EXPECT_EQ(LoadLibraryW(u"testlib"), first);
  // Three spellings, with path and without, with extension and without, count as loads of one
  // module. GetModuleHandleW below adds none, so three frees are enough.
  EXPECT_EQ(kernel::library_loads(first), 3u);
  EXPECT_EQ(GetModuleHandleW(u"testlib.dll"), first);

  FARPROC entry = GetProcAddressW(first, u"Answer");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 42);
  WCHAR path[MAX_PATH];
  EXPECT_EQ(std::u16string(path, GetModuleFileNameW(first, path, MAX_PATH)), u"\\Windows\\testlib.dll");

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetProcAddressW(first, u"Answer"), nullptr) << "one load is left";
  EXPECT_TRUE(FreeLibrary(first));
  SetLastError(0);
  // With the count at 0 the handle is refused in every call, even though the export is still
  // registered.
  EXPECT_EQ(GetProcAddressW(first, u"Answer"), nullptr) << "the handle is stale";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleW(u"testlib.dll"), nullptr);

  // Loads without registering the export again. The new handle must differ, so that an old copy of
  // the first cannot reach this load.
  HMODULE again = LoadLibraryW(u"testlib.dll");
  EXPECT_NE(again, first);
  EXPECT_EQ(kernel::library_loads(again), 1u);
  EXPECT_TRUE(FreeLibrary(again));
}

TEST(Libraries, EntryPointsAreFoundByTheirExactName)
{
  kernel::provide_export(u"\\Windows\\testlib2.dll", u"Answer", &answer);
  kernel::provide_export(u"\\Windows\\testlib2.dll", u"Answer", &other_answer); // replaces the first
  HMODULE library = LoadLibraryW(u"testlib2.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(GetProcAddressW(library, u"Answer")(), 7);
  // Names match with their case and in full. The last entry is an ordinal packed into a pointer,
  // so it must be recognised before anything tries to read it as text.
  for (LPCWSTR missing : { u"answer", u"Answer2", u"", static_cast<LPCWSTR>(MAKEINTRESOURCEW(1)) }) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddressW(library, missing), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_TRUE(FreeLibrary(library));
}

TEST(Libraries, UnknownNamesAndHandlesFail)
{
  struct Case {
    LPCWSTR name;
    DWORD error;
  };
  // A name that is well formed but unknown gives a module error; one with no file name in it, such
  // as a bare folder, is a bad argument.
  const Case cases[] = {
    { u"nosuch.dll", ERROR_MOD_NOT_FOUND },
    { u"", ERROR_INVALID_PARAMETER },
    { nullptr, ERROR_INVALID_PARAMETER },
    { u"\\Windows\\", ERROR_INVALID_PARAMETER },
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(c.name), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Made up and never returned by a load, so it has to be rejected by lookup and not followed as a
  // pointer.
  HMODULE forged = reinterpret_cast<HMODULE>(uintptr_t(0x5A5A0000));
  EXPECT_EQ(GetProcAddressW(forged, u"UnregisterFunc1"), nullptr);
  EXPECT_EQ(GetProcAddressW(nullptr, u"UnregisterFunc1"), nullptr);
  EXPECT_FALSE(FreeLibrary(forged));
  EXPECT_FALSE(FreeLibrary(nullptr));
}

// The program is in the process from its start: loading it counts, freeing
// it never releases it.
TEST(Libraries, TheProgramStaysAfterItsLastFree)
{
  HINSTANCE program = kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size());
  EXPECT_EQ(LoadLibraryW(u"Vitrelo.exe"), program);
  EXPECT_TRUE(FreeLibrary(program));
  // One load but two frees: the second would take the count below its start, yet it still succeeds
  // and the handle stays valid.
  EXPECT_TRUE(FreeLibrary(program));
  EXPECT_EQ(GetModuleHandleW(nullptr), program);
  WCHAR path[MAX_PATH];
  EXPECT_GT(GetModuleFileNameW(program, path, MAX_PATH), 0u);
}

}
