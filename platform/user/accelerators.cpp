// TranslateAcceleratorW: a key press that matches an entry of the table,
// modifiers included, becomes WM_COMMAND for the given window.
#include "platform/core/api_boundary.h"
#include "platform/resources/accelerators.h"
#include "platform/user/input_state.h"
#include "platform/user/window_tree.h"

namespace user {
namespace {

BYTE held_modifier_flags()
{
  BYTE flags = 0;
  // A negative state has its top bit set, which means the key is down.
  if (key_state(VK_SHIFT) < 0)
    flags |= FSHIFT;
  if (key_state(VK_CONTROL) < 0)
    flags |= FCONTROL;
  if (key_state(VK_MENU) < 0)
    flags |= FALT;
  return flags;
}

// Virtual-key entries match key presses; the others match typed characters.
bool matches(const ACCEL& entry, const MSG& msg, BYTE modifiers)
{
  constexpr BYTE MODIFIER_FLAGS = FSHIFT | FCONTROL | FALT;
  bool key_press = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool character = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  // The modifiers must match exactly: an entry with FCONTROL alone does not fire while Ctrl and
  // Shift are both held.
  if (entry.fVirt & FVIRTKEY)
    return key_press && msg.wParam == entry.key && (entry.fVirt & MODIFIER_FLAGS) == modifiers;
  // Shift and Ctrl have already shaped the typed character, so only Alt is compared.
  bool alt_matches = bool(entry.fVirt & FALT) == bool(modifiers & FALT);
  return character && msg.wParam == entry.key && alt_matches;
}

}
}

using namespace user;

int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
try {
  const std::vector<ACCEL>* entries = resources::accelerator_entries(hAccTable);
  if (!entries || !lpMsg || !tree().find(hWnd))
    return 0;
  BYTE modifiers = held_modifier_flags();
  for (const ACCEL& entry : *entries) {
    if (matches(entry, *lpMsg, modifiers)) {
      // The 1 in the high word marks the command as coming from an accelerator. The first matching
      // entry wins, and the table is not touched again after the handler has run.
      SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
      return 1;
    }
  }
  return 0;
} catch (...) {
  return platform::api_failure<int>(0);
}
