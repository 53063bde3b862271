/*
 * Checks the module, string and time calls of the kernel layer. The module tests share one
 * process-wide program module, so each starts by registering the program's resources again, which
 * returns the same handle as long as those resources are still the current ones. The time test
 * sets up a device first, because the tick count follows the device's clock and not the host's.
 */
#include "platform/device/device.h"
#include "platform/kernel/module.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32/kernel.h"
#include "res/embedded.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::u16string PROGRAM = u"\\Program Files\\Vitrelo\\Vitrelo.exe";

// Safe to repeat: with the same data and size it gives back the handle already in use, and after
// another blob it brings the program back.
HINSTANCE program() { return kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size()); }

TEST(Modules, TheProgramIsRegisteredOnce)
{
  HINSTANCE instance = program();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(program(), instance);
  EXPECT_EQ(GetModuleHandleW(nullptr), instance);
  EXPECT_EQ(GetModuleHandleW(u"vitrelo"), instance);
  EXPECT_EQ(GetModuleHandleW(u"VITRELO.EXE"), instance);
  EXPECT_EQ(GetModuleHandleW(u"\\Program Files\\Vitrelo\\vitrelo.exe"), instance);
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"coredll.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(Modules, AnotherProgramBlobReplacesTheModule)
{
  HINSTANCE first = program();
  // Another address and size are enough to count as a different program; the size of 0 means that
  // no byte of it is offered.
  const unsigned char other[1] = { 0 };
  HINSTANCE second = kernel::register_program_module(other, 0);
  EXPECT_NE(second, first);
  // The replaced handle is dead at once: it has no resources and, below, no file name.
  EXPECT_EQ(resources::module_resources(first), nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), second);
  WCHAR path[260];
  EXPECT_EQ(GetModuleFileNameW(first, path, 260), 0u);
  EXPECT_NE(program(), second);
  EXPECT_EQ(resources::module_resources(second), nullptr);
}

TEST(Modules, FileNameIsTruncatedToTheBuffer)
{
  HINSTANCE instance = program();
  const DWORD length = DWORD(PROGRAM.size());
  struct Case {
    DWORD buffer;
    DWORD result;
    std::u16string text;
    DWORD error;
  };
  // The ending null needs room too. A buffer of exactly the path's length gets one letter less and
  // returns its own size, not the path's; with 3 units the text is "\P" and a null.
  const Case cases[] = {
    { 260, length, PROGRAM, 0 },
    { length + 1, length, PROGRAM, 0 },
    { length, length, PROGRAM.substr(0, length - 1), ERROR_INSUFFICIENT_BUFFER },
    { 3, 3, u"\\P", ERROR_INSUFFICIENT_BUFFER },
    { 1, 1, u"", ERROR_INSUFFICIENT_BUFFER },
  };
  for (const Case& c : cases) {
    // The filler lies beyond the size passed in, so the unit at index c.buffer shows any write
    // past it.
    std::u16string buffer(300, u'#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(instance, buffer.data(), c.buffer), c.result) << c.buffer;
    EXPECT_EQ(std::u16string(buffer.c_str()), c.text) << c.buffer;
    EXPECT_EQ(buffer[c.buffer], u'#') << "nothing written past the buffer";
    EXPECT_EQ(GetLastError(), c.error) << c.buffer;
  }
  WCHAR path[260];
  EXPECT_EQ(GetModuleFileNameW(nullptr, path, 260), length) << "none means the program";
  EXPECT_EQ(GetModuleFileNameW(instance, path, 0), 0u);
  // A value close to a real handle, so that a lookup has to match exactly.
  HINSTANCE forged = reinterpret_cast<HINSTANCE>(reinterpret_cast<uintptr_t>(instance) + 0x100);
  EXPECT_EQ(GetModuleFileNameW(forged, path, 260), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(Strings, LengthAndCaseInsensitiveComparison)
{
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"Vitrelo"), 7);
  struct Case {
    LPCWSTR first;
    LPCWSTR second;
    int sign;
  };
  // By plain code '_' (0x5F) comes after 'A' (0x41), so comparing upper-cased letters would give
  // the wrong sign. A null sorts before any text and equals another null.
  const Case cases[] = {
    { u"VITRELO", u"vitrelo", 0 },
    { u"\u00c9t\u00e9", u"\u00e9T\u00c9", 0 }, // Latin-1 letters fold too
    { u"abc", u"ABD", -1 },
    { u"abc", u"ab", 1 },
    { u"", u"a", -1 },
    { u"_", u"A", -1 }, // punctuation sorts before letters
    { nullptr, u"a", -1 },
    { u"a", nullptr, 1 },
    { nullptr, nullptr, 0 },
  };
  for (const Case& c : cases) {
    int result = lstrcmpiW(c.first, c.second);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.first ? "first" : "null") << " vs " << (c.second ? "second" : "null");
  }
}

TEST(Time, TickCountIsDeviceTime)
{
  device::DeviceConfig config;
  config.shell = false;
  config.folder = std::filesystem::path(VITRELO_TEST_TMP) / "kernel-device";
  device::configure(config);
  // Setting up the device starts its clock at 0, and it then moves to the absolute time it is
  // given.
  EXPECT_EQ(GetTickCount(), 0u);
  device::advance_time_to(1234);
  EXPECT_EQ(GetTickCount(), 1234u);
}

}
