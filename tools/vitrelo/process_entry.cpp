// The process entry of the program's executable: registers the program's
// module with its embedded resources and runs WinMain, whose result is the
// exit code (3 when the device ended the run because no more input can
// come). The arguments become the command line, which the program ignores.
#include "process_entry.h"

#include "platform/device/device.h"
#include "platform/kernel/module.h"
#include "platform/kernel/utf.h"
#include "platform/win32/kernel.h"
#include "res/embedded.h"

#include <cstdio>
#include <string>

int kernel::run_program_process(int argc, char** argv)
{
  HINSTANCE instance = kernel::register_program_module(vitrelo_resource_data(), vitrelo_resource_size());
  std::u16string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      command_line.push_back(u' ');
    command_line += kernel::utf8_to_utf16(argv[i]).value_or(u"\uFFFD");
  }
  int exit_code = WinMain(instance, nullptr, command_line.data(), SW_SHOW);
  // A run whose input ended was ended by the device, not by the program.
  if (std::optional<std::string> ended = device::input_ended()) {
    std::fprintf(stderr, "%s\n", ended->c_str());
    return 3;
  }
  return exit_code;
}
