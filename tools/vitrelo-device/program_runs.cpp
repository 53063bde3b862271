#include "tools/vitrelo-device/program_runs.h"

#include "app/app_state.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "settings/settings.h"

#include "platform/device/device.h"
#include "platform/shell/start_menu.h"
#include "platform/user/input.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace device_tool {
namespace {

constexpr int MAX_PATH_LENGTH = 260;
constexpr int CHILD_WAITED_FOR_INPUT = 125;

// A second instance that does not end by itself would need the script,
// which belongs to the first.
class SecondInstanceInput final : public device::InputSource {
public:
  std::optional<bool> run_until_input(std::optional<device::Milliseconds>) override
  {
    std::fprintf(stderr, "vitrelo-device: the second instance waited for input and was ended\n");
    _exit(CHILD_WAITED_FOR_INPUT);
  }
};

// On the device each run is a new process; here a program that runs again
// runs in this one, so its records start as a new process's do: zeroed.
void start_as_new_process()
{
  AppState = {};
  Snapshot = {};
  LensState = {};
  LensSettings = {};
}

int call_win_main(HINSTANCE instance, std::u16string& command_line)
{
  return WinMain(instance, NULL, command_line.data(), SW_SHOW);
}

}

std::u16string program_path(HINSTANCE instance)
{
  WCHAR path[MAX_PATH_LENGTH] = {};
  DWORD length = GetModuleFileNameW(instance, path, MAX_PATH_LENGTH);
  return std::u16string(path, length);
}

int run_program(HINSTANCE instance, std::u16string command_line)
{
  shell::close_start_menu();
  start_as_new_process();
  user::set_current_process(PROGRAM_PROCESS);
  int exit_code = call_win_main(instance, command_line);
  user::set_current_process(SHELL_PROCESS);
  user::destroy_process_windows(PROGRAM_PROCESS);
  return exit_code;
}

int run_second_instance(HINSTANCE instance, std::u16string command_line)
{
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    static SecondInstanceInput input;
    device::set_input_source(&input);
    user::set_current_process(SECOND_INSTANCE_PROCESS);
    int exit_code = call_win_main(instance, command_line);
    std::fflush(nullptr);
    _exit(exit_code & 0xFF);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}
