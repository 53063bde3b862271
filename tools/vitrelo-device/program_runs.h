// Runs of the program on the device: the first in this process, a second
// instance in a forked copy of it.
#pragma once

#include "platform/win32.h"

#include <string>

namespace device_tool {

constexpr int SHELL_PROCESS = 0;
constexpr int PROGRAM_PROCESS = 1;
constexpr int SECOND_INSTANCE_PROCESS = 2;

// The program's path on the device, as its module answers it.
std::u16string program_path(HINSTANCE instance);

// Calls WinMain as the program's process, its records as a new process
// has them (it may have run before in this one) and the Start menu closed; when it returns, the process ends
// as on the device: its windows are destroyed. Returns the exit code.
int run_program(HINSTANCE instance, std::u16string command_line);

// Runs WinMain in a forked child, as a second process, and waits for it.
// The child never reads the script: if it waits for input, it is ended.
// Returns its exit code, 128 + the signal when a signal ended it, or -1
// when it could not be started.
int run_second_instance(HINSTANCE instance, std::u16string command_line);

}
