// The snapshot where the compositor copies no screen for clients (GNOME,
// KDE): the desktop portal's Screenshot call on the session bus, asked not
// to show a dialog. The portal writes a picture file and names it.
#pragma once

#include <string>

namespace device::wayland {

struct PortalShot {
  std::string path;  // the picture, when it came
  std::string error; // else why not, for the user
};

// Waits at most `timeout_ms` for the portal's answer.
PortalShot portal_screenshot(int timeout_ms);

}
