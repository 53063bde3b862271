// A fresh device with an empty window system, a window class whose procedure
// logs every message, and helpers to build small window trees.
#pragma once

#include "platform/device/device.h"
#include "platform/user/input.h"
#include "platform/user/window_tree.h"
#include "platform/win32/types.h"
#include "platform/win32/user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <vector>

namespace usertest {

// Gives each test an empty window system and a record of the messages its windows receive. SetUp
// configures the device, resets the window system and registers a class whose procedure logs each
// message before default handling. make_window then creates a window, delivers what is pending and
// clears the log, so what logged_messages returns afterwards comes from the test's own steps. The
// log is one list shared by all windows and by other procedures that append to it.
struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

inline std::vector<Logged>& message_log()
{
  static std::vector<Logged> log;
  return log;
}

inline LRESULT CALLBACK logging_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  message_log().push_back({ hwnd, message, wparam, lparam });
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

constexpr const WCHAR* TEST_CLASS = u"TestWindow";

inline gdi::Region region_of(std::initializer_list<gdi::IntRect> rects)
{
  gdi::Region region;
  for (const gdi::IntRect& rect : rects) {
    gdi::Region part(rect);
    region.combine(region, part, gdi::RegionOp::Or);
  }
  return region;
}

// The reference points into the window's own record, so it must not be kept past the window's
// destruction. An unknown handle gives an empty region, just like a fully validated window.
inline const gdi::Region& update_of(HWND window)
{
  static const gdi::Region none;
  const user::Window* record = user::tree().find(window);
  return record ? record->update : none;
}

class UserTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vitrelo-user-tests";
    device::DeviceConfig config;
    config.shell = false;
    config.folder = folder;
    device::configure(config);
    // The reset must precede the registration: a class of the same name left from an earlier test
    // would make RegisterClassW return 0.
    user::reset();
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = logging_procedure;
    // Room for two 32-bit values, at offsets 0 and 4.
    window_class.cbWndExtra = 8;
    window_class.lpszClassName = TEST_CLASS;
    ASSERT_NE(RegisterClassW(&window_class), 0);
    message_log().clear();
  }

  void TearDown() override
  {
    user::reset();
    device::set_input_source(nullptr);
  }

  // A window at (left, top) of (right - left) x (bottom - top) in its
  // parent's coordinates, with every message it caused delivered and the
  // log cleared.
  static HWND make_window(gdi::IntRect rect, DWORD style = WS_VISIBLE, HWND parent = nullptr, const WCHAR* title = u"")
  {
    HWND window = CreateWindowExW(0, TEST_CLASS, title, style | (parent ? WS_CHILD : 0), rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    settle();
    return window;
  }

  static void settle()
  {
    // Delivery comes before clearing, because dispatching adds entries to the log itself.
    user::dispatch_pending();
    message_log().clear();
  }

  static std::vector<UINT> logged_messages(HWND window)
  {
    std::vector<UINT> messages;
    for (const Logged& entry : message_log()) {
      if (entry.hwnd == window)
        messages.push_back(entry.message);
    }
    return messages;
  }
};

}
