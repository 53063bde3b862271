// In-process set-up for tests of the program: a fresh device and the
// program's records as they are at process start.
#pragma once

#include "platform/device/device.h"
#include "platform/win32.h"

#include <filesystem>

namespace testenv {

struct DeviceSetup {
  int width { 240 };
  int height { 320 };
  device::ScreenFormat format { device::ScreenFormat::Rgb565 };
  bool shell { false };
};

// Brings up a new device in an empty folder of its own (named after the
// running test), puts every record of the program back to zero and returns
// the device folder.
std::filesystem::path freshDevice(const DeviceSetup& setup = {});

// The program's module, with its embedded resources.
HINSTANCE programInstance();

// Starts the program as WinMain does, up to the message loop: screen size,
// snapshot, main window, settings, first paint. Returns the main window.
HWND startProgram();

// Fills the whole screen with a busy pattern, so stretches and copies show.
void paintScreenPattern(uint32_t seed);

// The screen's pixel as 0xRRGGBB.
uint32_t screenPixel(int x, int y);

// Delivers every message already queued (no waiting).
void pumpMessages();

}
