/*
 * Sets up the device and the program's global records inside the test process, then paints, reads
 * and drives them directly. freshDevice comes first, because the other helpers work on the device
 * it configures; startProgram then opens the main window, and pumpMessages delivers what has been
 * queued since.
 */
#include "tests/support/program_env.h"

#include "app/app_state.h"
#include "app/startup.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "platform/kernel/module.h"
#include "res/embedded.h"
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <cstring>
#include <unistd.h>

namespace testenv {

std::filesystem::path freshDevice(const DeviceSetup& setup)
{
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Parameterized tests have a slash in their names, which would split the folder name into nested
  // directories.
  for (char& c : name)
    if (c == '/')
      c = '_';
  std::filesystem::path folder = std::filesystem::path(VITRELO_TEST_TMP) / "devices" / (name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);

  ReleaseSnapshot();
  device::DeviceConfig config;
  config.width = setup.width;
  config.height = setup.height;
  config.format = setup.format;
  config.shell = setup.shell;
  config.folder = folder;
  device::configure(config);
  // The key is closed first, since the assignment below overwrites its handle.
  if (AppState.settingsKey)
    RegCloseKey(AppState.settingsKey);
  AppState = {};
  LensState = {};
  Snapshot = {};
  LensSettings = {};
  return folder;
}

HINSTANCE programInstance()
{
  // Registered on the first call; later calls return the same handle.
  static HINSTANCE instance = kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size());
  return instance;
}

HWND startProgram()
{
  HDC screen = GetDC(NULL);
  LensState.screenWidth = GetDeviceCaps(screen, HORZRES);
  LensState.screenHeight = GetDeviceCaps(screen, VERTRES);
  // Taken before the main window exists, so the snapshot holds the screen without it.
  TakeSnapshot(screen);
  ReleaseDC(NULL, screen);
  EXPECT_TRUE(StartInstance(programInstance(), SW_SHOW));
  return AppState.mainWindow;
}

void paintScreenPattern(uint32_t seed)
{
  device::Framebuffer& screen = device::screen();
  uint32_t state = seed * 2654435761u + 7;
  for (int y = 0; y < screen.height; ++y) {
    uint8_t* row = screen.pixels + size_t(y) * size_t(screen.stride);
    int bytes = screen.width * (screen.format == device::ScreenFormat::Rgb565 ? 2 : 4);
    for (int i = 0; i < bytes; ++i) {
      state = state * 1664525u + 1013904223u;
      // The top byte is used because the low bits of such a generator repeat after short periods.
      row[i] = uint8_t(state >> 24);
    }
  }
}

uint32_t screenPixel(int x, int y)
{
  const device::Framebuffer& screen = device::screen();
  const uint8_t* row = screen.pixels + size_t(y) * size_t(screen.stride);
  if (screen.format == device::ScreenFormat::Xrgb8888) {
    uint32_t value;
    std::memcpy(&value, row + x * 4, 4);
    return value & 0xFFFFFF;
  }
  uint16_t value;
  std::memcpy(&value, row + x * 2, 2);
  uint32_t r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
  // The high bits are repeated in the low ones, so full intensity stays full: red 31 becomes 248 |
  // 7 = 255.
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

void pumpMessages()
{
  MSG msg;
  while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT)
      continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}
