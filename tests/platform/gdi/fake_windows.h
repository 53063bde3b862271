// A stand-in for the window manager's side of the window-context hook:
// windows with a screen origin and a visible region that tests set.
#pragma once

#include "platform/gdi/window_dc.h"

#include <map>

namespace gdi_test {

struct FakeWindow {
  int32_t x { 0 };
  int32_t y { 0 };
  gdi::Region visible;
  bool hidden { false };
};

class FakeWindows {
public:
  FakeWindows() { gdi::set_window_placement_query(&FakeWindows::query); }
  ~FakeWindows()
  {
    gdi::set_window_placement_query(nullptr);
    windows().clear();
  }

  // A window at (x, y) of the given size, fully visible.
  HWND add(int32_t x, int32_t y, int32_t width, int32_t height)
  {
    HWND handle = reinterpret_cast<HWND>(uintptr_t(0x1000 + 0x10 * windows().size()));
    FakeWindow& window = windows()[handle];
    window.x = x;
    window.y = y;
    window.visible.set_rect({ x, y, x + width, y + height });
    return handle;
  }
  FakeWindow& operator[](HWND handle) { return windows()[handle]; }
  void remove(HWND handle) { windows().erase(handle); }

private:
  static std::map<HWND, FakeWindow>& windows()
  {
    static std::map<HWND, FakeWindow> all;
    return all;
  }
  static bool query(HWND handle, gdi::WindowPlacement* out)
  {
    auto found = windows().find(handle);
    if (found == windows().end())
      return false;
    *out = { found->second.x, found->second.y, found->second.hidden ? nullptr : &found->second.visible };
    return true;
  }
};

}
