// The fixture of the control tests: a fresh window system with the controls
// registered, a parent window in front, the controls made on it, and the
// notifications it was sent.
#pragma once

#include "platform/controls/controls.h"
#include "platform/user/input.h"
#include "platform/win32.h"
#include "tests/platform/user/user_fixture.h"

#include <vector>

namespace usertest {

class ControlTest : public UserTest {
protected:
  void SetUp() override
  {
    UserTest::SetUp();
    controls::register_classes();
    parent = make_window({ 0, 0, 240, 320 });
    SetForegroundWindow(parent);
    settle();
  }

  // A visible child of the parent, settled.
  HWND make_control(const WCHAR* class_name, DWORD style, RECT rect, int id, const WCHAR* text)
  {
    HWND made = CreateWindowExW(0, class_name, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    settle();
    return made;
  }

  // The notification codes of WM_COMMAND that the control `id` sent the parent, in order.
  std::vector<WORD> notifications(int id = 42)
  {
    std::vector<WORD> codes;
    for (const Logged& entry : message_log())
      if (entry.hwnd == parent && entry.message == WM_COMMAND && LOWORD(entry.wparam) == id)
        codes.push_back(HIWORD(entry.wparam));
    return codes;
  }

  static void stylus(user::StylusAction action, int x, int y)
  {
    user::inject_stylus(action, x, y);
    user::dispatch_pending();
  }
  static void tap(int x, int y)
  {
    stylus(user::StylusAction::Down, x, y);
    stylus(user::StylusAction::Up, x, y);
  }

  HWND parent { nullptr };
};

}
