/*
 * Links the device's display with the window tree in both directions. Input events come in through
 * deliver, which turns them into injected stylus, key or character input, a change of activation,
 * or the end of input. Window state goes out through report_windows, which compares the top-level
 * windows with the copies kept from the last report and passes on only the differences. Those
 * copies live in one shared object, so they have to be forgotten when the display goes away;
 * otherwise the next display would not hear of windows that have not changed.
 */
#include "platform/user/device_windows.h"

#include "platform/user/input.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"

#include <algorithm>
#include <vector>

namespace user {
namespace {

// The hardware application buttons are the keys VK_APP1 (0xC1) to VK_APP5.
constexpr UINT FIRST_APPLICATION_KEY = 0xC1;

device::ScreenRect screen_rect_of(const Window& window)
{
  platform::IntRect r = tree().screen_rect(window);
  return { r.left, r.top, r.right, r.bottom };
}

std::u16string_view class_name_of(const Window& window)
{
  return window.window_class ? std::u16string_view(window.window_class->name) : std::u16string_view();
}

// Compares what a report carries apart from the id, which the caller has already matched. A field
// added to the report must be compared here too, or a change in it alone would go unreported.
bool same(const device::TopLevelWindow& reported, const Window& window)
{
  return reported.class_name == class_name_of(window) && reported.title == window.title
      && reported.rect == screen_rect_of(window) && reported.visible == tree().is_visible(window);
}

void press(UINT key)
{
  inject_key(key, true);
  inject_key(key, false);
}

class DeviceWindows final : public device::WindowSystem {
public:
  void deliver(const device::InputEvent& event) override
  {
    switch (event.kind) {
    case device::InputKind::StylusDown: inject_stylus(StylusAction::Down, event.x, event.y); break;
    case device::InputKind::StylusMove: inject_stylus(StylusAction::Move, event.x, event.y); break;
    case device::InputKind::StylusUp: inject_stylus(StylusAction::Up, event.x, event.y); break;
    case device::InputKind::KeyDown: inject_key(event.code, true); break;
    case device::InputKind::KeyUp: inject_key(event.code, false); break;
    case device::InputKind::Character: inject_char(WCHAR(event.code)); break;
    case device::InputKind::HardwareButton:
      // Buttons count from 1: code 1 presses 0xC1 and code 5 presses 0xC5. Other codes are
      // dropped.
      if (event.code >= 1 && event.code <= 5)
        press(FIRST_APPLICATION_KEY + event.code - 1);
      break;
    case device::InputKind::FocusLost:
      // The window at the bottom of the z-order (the home screen) takes
      // the activation, as when the user switches to another program.
      if (!tree().top_level().empty())
        activate_window(tree().top_level().back());
      break;
    case device::InputKind::PowerOff: device::end_input("device: the display was switched off"); break;
    }
  }

  // Tells the display what changed since the last report; compares in
  // place, so an unchanged set of windows costs no allocation.
  void report_windows(device::Display& display) override
  {
    for (HWND handle : tree().top_level()) {
      const Window* window = tree().find(handle);
      if (!window)
        continue;
      auto id = uintptr_t(handle);
      auto known = std::find_if(m_reported.begin(), m_reported.end(), [&](const auto& r) { return r.id == id; });
      if (known != m_reported.end() && same(*known, *window))
        continue;
      device::TopLevelWindow now { id, std::u16string(class_name_of(*window)), window->title, screen_rect_of(*window),
        tree().is_visible(*window) };
      display.window_changed(now);
      if (known != m_reported.end())
        *known = std::move(now);
      else
        m_reported.push_back(std::move(now));
    }
    // A window counts as destroyed once its handle is no longer found in the tree; merely leaving
    // the top-level list does not remove its record.
    std::erase_if(m_reported, [&](const device::TopLevelWindow& reported) {
      if (tree().find(reinterpret_cast<HWND>(reported.id)))
        return false;
      display.window_destroyed(reported.id);
      return true;
    });
  }

  void forget() { m_reported.clear(); }

private:
  std::vector<device::TopLevelWindow> m_reported;
};

// Built on the first call and shared by device_windows and forget_reported_windows, so both work
// on the same list.
DeviceWindows& instance()
{
  static DeviceWindows windows;
  return windows;
}

}

device::WindowSystem& device_windows() { return instance(); }

void forget_reported_windows() { instance().forget(); }

}
