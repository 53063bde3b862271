/*
 * Moves the activation and the focus between windows by storing the new holder in one shared state
 * and then sending the messages. Each send can run a window procedure that calls back into these
 * functions, so state and window tree are checked again before the next step. set_focus activates
 * the top-level window first when needed, and activate in turn calls set_focus unless told not to.
 */
#include "platform/user/activation.h"

#include "platform/user/dialog_manager.h"
#include "platform/user/invalidation.h"
#include "platform/user/window_tree.h"

#include <algorithm>

namespace user {
namespace {

struct ActivationState {
  HWND active { nullptr };
  HWND focus { nullptr };
  bool resetting { false };
};

ActivationState& state()
{
  static ActivationState instance;
  return instance;
}

bool can_take_activation(HWND handle, HWND leaving)
{
  // The leaving window may still be visible and enabled at this point, so it is excluded by
  // handle.
  Window* window = tree().find(handle);
  return window && handle != leaving && !window->destroying && tree().is_visible(*window) && window->is_enabled()
      && !(window->ex_style & WS_EX_NOACTIVATE);
}

void tell_dialog_of_focus(HWND control)
{
  Window* window = tree().find(control);
  // Looks at the direct parent only: a window nested inside a control is not reported to the
  // dialog.
  Dialog* dialog = window ? find_dialog(window->parent) : nullptr;
  if (dialog && dialog->on_control_focus)
    dialog->on_control_focus(control);
}

HWND successor_of(HWND leaving)
{
  Window* window = tree().find(leaving);
  if (window && can_take_activation(window->owner, leaving))
    return window->owner;
  const std::vector<HWND>& order = tree().top_level();
  // With A, B, C in the list and B leaving, only C is tried, not A. A window missing from the list
  // makes the search start at the front.
  auto below = std::find(order.begin(), order.end(), leaving);
  for (auto it = below == order.end() ? order.begin() : below + 1; it != order.end(); ++it) {
    if (can_take_activation(*it, leaving))
      return *it;
  }
  return nullptr;
}

// The activation goes before the focus, as when it passes to another window.
void deactivate_to_none(HWND leaving)
{
  state().active = nullptr;
  SendMessageW(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  if (tree().is_within(focus_window(), leaving))
    set_focus(nullptr);
}

}

// A stored handle that the tree no longer finds reads as none.
HWND active_window() { return tree().find(state().active) ? state().active : nullptr; }
HWND focus_window() { return tree().find(state().focus) ? state().focus : nullptr; }

void raise_with_owned(HWND handle)
{
  Exposure exposure;
  WindowTree& windows = tree();
  windows.link(handle, ZPlace::Top);
  // Collected before relinking, so the order does not change under the loop.
  std::vector<HWND> owned;
  for (HWND other : windows.top_level()) {
    Window* window = windows.find(other);
    if (window && window->owner == handle)
      owned.push_back(other);
  }
  // Backwards, to keep the owned windows' relative order: for X above Y, Y is linked on top first
  // and X then lands above it.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    windows.link(*it, ZPlace::Top);
  exposure.commit();
}

void activate(HWND handle, WORD activation_state, bool focus_it)
{
  ActivationState& s = state();
  Window* window = tree().find(handle);
  if (!window || window->is_child())
    return;
  HWND previous = active_window();
  // Already active: it is raised, but no message goes out and the focus stays put, whatever
  // focus_it says.
  if (previous == handle) {
    raise_with_owned(handle);
    return;
  }
  s.active = handle;
  if (previous)
    SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(handle));
  // The handler of the window losing the activation may have activated another or destroyed this
  // one; the newer state then stands.
  if (s.active != handle || !tree().find(handle))
    return;
  raise_with_owned(handle);
  SendMessageW(handle, WM_ACTIVATE, MAKEWPARAM(activation_state, 0), LPARAM(tree().find(previous) ? previous : nullptr));
  if (focus_it && s.active == handle && !tree().is_within(focus_window(), handle))
    set_focus(handle);
}

HWND set_focus(HWND handle)
{
  ActivationState& s = state();
  HWND previous = focus_window();
  if (handle && !find_or_fail(handle))
    return nullptr;
  if (handle == previous)
    return previous;
  if (handle) {
    // Activating the window's top-level window may move the focus already
    // (the default WM_ACTIVATE handling does): the answer is the focus
    // window after the activation. Nothing changes when the activation was
    // turned elsewhere.
    HWND top = tree().top_level_of(handle);
    if (top != active_window()) {
      // Passing false keeps the focus from stopping at the top-level window on its way to the
      // control.
      activate(top, WA_ACTIVE, false);
      if (!tree().find(handle) || top != active_window())
        return nullptr;
      previous = focus_window();
      if (previous == handle)
        return previous;
    }
  }
  // Stored before WM_KILLFOCUS, so a handler asking for the focus window already gets the new one.
  s.focus = handle;
  if (previous)
    SendMessageW(previous, WM_KILLFOCUS, WPARAM(handle), 0);
  if (handle && s.focus == handle && tree().find(handle))
    tell_dialog_of_focus(handle);
  // Asked again: the hook, like WM_KILLFOCUS, may have moved the focus or
  // destroyed the window.
  if (handle && s.focus == handle && tree().find(handle))
    SendMessageW(handle, WM_SETFOCUS, WPARAM(previous), 0);
  return previous;
}

void window_leaving(HWND handle)
{
  ActivationState& s = state();
  if (s.resetting || active_window() != handle) {
    if (tree().is_within(focus_window(), handle))
      set_focus(nullptr);
    return;
  }
  // The activation moves first; the focus follows it into the new window
  // (or leaves with nowhere to go), so both windows are told who the other
  // one is.
  if (HWND next = successor_of(handle))
    activate(next, WA_ACTIVE);
  else
    deactivate_to_none(handle);
  // Still needed after the handover: an activation turned elsewhere can leave the focus inside the
  // leaving window.
  if (tree().is_within(focus_window(), handle))
    set_focus(nullptr);
}

void default_activation(HWND handle, WPARAM wparam)
{
  // The high word is nonzero for a minimized window.
  if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0)
    set_focus(handle);
}

void reset_activation(bool resetting)
{
  ActivationState& s = state();
  // Cleared silently: no window gets WM_ACTIVATE or WM_KILLFOCUS.
  s.active = nullptr;
  s.focus = nullptr;
  s.resetting = resetting;
}

}
