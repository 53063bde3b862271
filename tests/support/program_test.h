// The fixture of the tests that run the program in this process: a fresh
// device of the test's setup, the program brought up on it, and its state
// put back at the end.
#pragma once

#include "tests/support/program_env.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace testenv {

// How far SetUp brings the program.
enum class ProgramStart {
  Running,  // started as WinMain starts it, what its start queued delivered
  Settings, // no window: the program's settings loaded as process 1, the buttons' keys made
  Nothing,  // the device alone; the test starts the program itself
};

class ProgramTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program on the device as it is (WinMain up to its loop);
  // returns the main window.
  HWND start();

  // A test's constructor sets these before SetUp reads them.
  DeviceSetup setup;
  ProgramStart starts { ProgramStart::Running };

  std::filesystem::path folder; // the device folder
  HWND window { nullptr };     // the program's main window, once started
};

// The default device with the shell's windows (task bar, input-panel button).
inline constexpr DeviceSetup WITH_SHELL { 240, 320, device::ScreenFormat::Rgb565, true };

}
