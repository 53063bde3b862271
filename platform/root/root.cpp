#include "platform/root/root.h"

#include "platform/controls/controls.h"
#include "platform/kernel/help_viewer.h"
#include "platform/shell/help_window.h"
#include "platform/shell/shell_windows.h"
#include "platform/user/device_windows.h"
#include "platform/user/hot_keys.h"
#include "platform/user/input.h"

// Named by the platform's link options so that this file, and with it the
// installation below, is part of every program that links the platform.
extern "C" {
extern const int vitrelo_platform_root;
const int vitrelo_platform_root = 1;
}

namespace platform {
namespace {

void bring_up_layers()
{
  device::set_window_system(&user::device_windows());
  controls::register_classes();
  user::provide_library_exports();
  shell::create_windows();
  kernel::set_help_window(shell::show_help_window);
}

void tear_down_layers()
{
  kernel::set_help_window(nullptr);
  shell::forget_windows();
  user::reset();
  user::forget_reported_windows();
  device::set_window_system(nullptr);
}

void install_layers()
{
  device::set_layers({ bring_up_layers, tear_down_layers });
}

// Before main: a program that links the platform and never configures the
// device still gets the default device with its shell on first use.
const bool layers_installed = (install_layers(), true);

}

void configure(const device::DeviceConfig& config, std::unique_ptr<device::Display> display)
{
  install_layers();
  device::configure(config, std::move(display));
}

}
