// Any bytes as a help page in \Windows: the help viewer lays it out and
// draws it, is scrolled by keys and the stylus, and has its links tapped
// (which may take it to another page or to a place in this one), then is
// closed. Nothing may crash, hang or leak, whatever the page says.
#include "platform/device/device.h"
#include "platform/shell/help_window.h"
#include "platform/user/input.h"
#include "platform/win32.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

std::filesystem::path page_path()
{
  return device::folder() / "Windows" / "Fuzz.htm";
}

void press(UINT key)
{
  user::inject_key(key, true);
  user::inject_key(key, false);
  user::dispatch_pending();
}

void tap(int x, int y)
{
  user::inject_stylus(user::StylusAction::Down, x, y);
  user::inject_stylus(user::StylusAction::Up, x, y);
  user::dispatch_pending();
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  device::DeviceConfig config;
  config.shell = true;
  config.folder = std::filesystem::temp_directory_path() / "vitrelo-fuzz-device";
  device::configure(config);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  {
    std::ofstream page(page_path(), std::ios::binary | std::ios::trunc);
    page.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
  }
  std::u16string command_line = u"file:Fuzz.htm#top";
  CreateProcessW(u"\\Windows\\PegHelp.exe", command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
      nullptr, nullptr);
  user::dispatch_pending();
  for (UINT key : { UINT(VK_DOWN), UINT(VK_NEXT), UINT(VK_END), UINT(VK_UP), UINT(VK_HOME) })
    press(key);
  user::inject_stylus(user::StylusAction::Down, 120, 250);
  user::inject_stylus(user::StylusAction::Move, 120, 100);
  user::inject_stylus(user::StylusAction::Up, 120, 100);
  user::dispatch_pending();
  for (int y = 40; y < 320; y += 40)
    tap(20 + y / 2, y);
  if (HWND viewer = shell::help_window())
    PostMessageW(viewer, WM_COMMAND, IDOK, 0);
  user::dispatch_pending();
  return 0;
}
