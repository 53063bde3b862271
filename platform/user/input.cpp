/*
 * Turns stylus and key events from the device into queued input messages and tracks the state
 * behind them. Each injection updates the physical state at once, then queues a message for its
 * target. The retrieved key state follows later, when input_retrieved sees that message leave the
 * queue, so key_state matches the message a program is handling while async_key_state reports the
 * present. A tap's activation likewise waits for retrieval.
 */
#include "platform/user/input.h"

#include "platform/device/device.h"
#include "platform/user/activation.h"
#include "platform/user/input_state.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_tree.h"

#include <array>

namespace user {
namespace {

enum KeyBits : uint8_t { KeyDown = 1, KeyToggled = 2 };

struct InputState {
  POINT stylus { 0, 0 };
  bool stylus_down { false };
  HWND capture { nullptr };
  // Set when a tap took the capture by itself; only such a capture ends when the stylus lifts.
  bool implicit_capture { false };
  std::array<uint8_t, 256> physical {}; // KeyDown as the device reports it now
  std::array<uint8_t, 256> retrieved {}; // as of the last input message retrieved
};

InputState& state()
{
  static InputState instance;
  return instance;
}

// The toggle flips only on a change from up to down, so auto-repeat leaves it alone. From 0, a
// press gives 3, a repeat 3, the release 2 and the next press 1.
void apply_key(std::array<uint8_t, 256>& keys, UINT virtual_key, bool down)
{
  uint8_t& bits = keys[virtual_key & 0xff];
  if (down && !(bits & KeyDown))
    bits ^= KeyToggled;
  bits = uint8_t(down ? bits | KeyDown : bits & ~KeyDown);
}

bool physically_down(UINT virtual_key) { return state().physical[virtual_key & 0xff] & KeyDown; }

HWND keyboard_target()
{
  if (HWND focus = focus_window())
    return focus;
  return active_window();
}

// The message carries the stored stylus point, so inject_stylus has to update it before queueing.
void queue_input(HWND target, UINT message, WPARAM wparam, LPARAM lparam)
{
  queue().push(QueueKind::Input, MSG { target, message, wparam, lparam, device::tick_count(), state().stylus });
}

// WM_KEYDOWN and friends: repeat count 1, bit 29 while Alt is held, bit 30
// when the key was down before, bit 31 on release.
LPARAM key_lparam(bool alt, bool was_down, bool down)
{
  // A first press without Alt gives 1, its release 0xC0000001.
  return LPARAM(1u | (alt ? 1u << 29 : 0u) | (was_down ? 1u << 30 : 0u) | (down ? 0u : 1u << 31));
}

HWND stylus_target(StylusAction action, int x, int y)
{
  InputState& s = state();
  // A capture whose window is gone counts as none, and the window under the point is used.
  HWND target = tree().find(s.capture) ? s.capture : tree().window_at(x, y);
  // A tap captures its window, so that later moves and the release reach it even when the stylus
  // slides off.
  if (action == StylusAction::Down && target && !tree().find(s.capture)) {
    s.capture = target;
    s.implicit_capture = true;
  }
  return target;
}

WPARAM stylus_flags()
{
  return (state().stylus_down ? MK_LBUTTON : 0) | (physically_down(VK_SHIFT) ? MK_SHIFT : 0)
      | (physically_down(VK_CONTROL) ? MK_CONTROL : 0);
}

UINT stylus_message(StylusAction action)
{
  switch (action) {
  case StylusAction::Down:
    return WM_LBUTTONDOWN;
  case StylusAction::Move:
    return WM_MOUSEMOVE;
  case StylusAction::Up:
    break;
  }
  return WM_LBUTTONUP;
}

void click_activate(HWND target)
{
  HWND top = tree().top_level_of(target);
  Window* window = tree().find(top);
  // A disabled window or one with WS_EX_NOACTIVATE is not activated by a tap.
  if (window && top != active_window() && window->is_enabled() && !(window->ex_style & WS_EX_NOACTIVATE))
    activate(top, WA_CLICKACTIVE);
}

}

void inject_stylus(StylusAction action, int x, int y)
{
  InputState& s = state();
  s.stylus = POINT { x, y };
  if (action != StylusAction::Move) {
    s.stylus_down = action == StylusAction::Down;
    apply_key(s.physical, VK_LBUTTON, s.stylus_down);
  }
  // The target has to be found before the implicit capture is dropped, or a release outside the
  // tapped window would go to another one.
  HWND target = stylus_target(action, x, y);
  if (action == StylusAction::Up && s.implicit_capture) {
    s.capture = nullptr;
    s.implicit_capture = false;
  }
  Window* window = tree().find(target);
  if (!window)
    return;
  ScreenPoint origin = tree().origin(*window);
  // Under capture the point can lie left of or above the window. The offset then goes negative and
  // wraps to 16 bits: -5 is packed as 0xFFFB.
  LPARAM position = MAKELPARAM(int64_t(x) - origin.x, int64_t(y) - origin.y);
  queue_input(target, stylus_message(action), stylus_flags(), position);
}

void inject_key(UINT virtual_key, bool down)
{
  InputState& s = state();
  virtual_key &= 0xff;
  // Read before apply_key overwrites it; bit 30 of the message needs the earlier state.
  bool was_down = physically_down(virtual_key);
  apply_key(s.physical, virtual_key, down);
  HWND target = keyboard_target();
  if (!target) {
    // With no target no message will be retrieved, so the retrieved state is brought up to date
    // here.
    apply_key(s.retrieved, virtual_key, down);
    return;
  }
  // Control held together with Alt makes the key an ordinary one, not a system key.
  bool alt = physically_down(VK_MENU) && !physically_down(VK_CONTROL);
  UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  queue_input(target, message, virtual_key, key_lparam(alt, was_down, down));
}

void inject_char(WCHAR ch)
{
  if (HWND target = keyboard_target())
    queue_input(target, WM_CHAR, WPARAM(ch), 1);
}

void activate_window(HWND window)
{
  activate(tree().top_level_of(window), WA_ACTIVE);
}

POINT stylus_point() { return state().stylus; }

HWND capture_window() { return tree().find(state().capture) ? state().capture : nullptr; }

void set_capture_window(HWND window)
{
  state().capture = window;
  // An explicit capture must outlast the stylus release, so the implicit mark is cleared.
  state().implicit_capture = false;
}

void release_capture_within(HWND window)
{
  if (tree().is_within(capture_window(), window))
    set_capture_window(nullptr);
}

void input_retrieved(const MSG& msg)
{
  InputState& s = state();
  switch (msg.message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYUP:
    apply_key(s.retrieved, UINT(msg.wParam), msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN);
    break;
  case WM_LBUTTONDOWN:
    apply_key(s.retrieved, VK_LBUTTON, true);
    click_activate(msg.hwnd);
    break;
  case WM_LBUTTONUP:
    apply_key(s.retrieved, VK_LBUTTON, false);
    break;
  default:
    break;
  }
}

SHORT key_state(int virtual_key)
{
  uint8_t bits = state().retrieved[virtual_key & 0xff];
  // Bit 15 is the key being down, which makes the SHORT negative; bit 0 is the toggle.
  return SHORT(((bits & KeyDown) ? 0x8000 : 0) | ((bits & KeyToggled) ? 1 : 0));
}

SHORT async_key_state(int virtual_key)
{
  return SHORT(physically_down(UINT(virtual_key)) ? 0x8000 : 0);
}

void reset_input()
{
  state() = InputState {};
}

}
