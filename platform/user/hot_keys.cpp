/*
 * Keeps one table of hot keys shared by all processes, in which a combination has at most one
 * holder. RegisterHotKey enforces that by asking hot_key_for before it adds an entry. Entries of
 * destroyed windows are not removed at once: lookups and both unregister calls sweep them out
 * first. Entries without a window have no such sweep and stay until they are unregistered, cleared
 * or released with their process.
 */
#include "platform/user/hot_keys.h"

#include "platform/core/api_boundary.h"
#include "platform/kernel/libraries.h"
#include "platform/user/input.h"
#include "platform/user/window_tree.h"

#include <algorithm>
#include <vector>

namespace user {
namespace {

// MOD_KEYUP asks for the release; it does not make another combination.
constexpr UINT COMBINATION_MODIFIERS = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

std::vector<HotKey>& table()
{
  static std::vector<HotKey> entries;
  return entries;
}

// A window's registrations go with the window.
void drop_dead_windows()
{
  std::erase_if(table(), [](const HotKey& entry) { return entry.window && !tree().find(entry.window); });
}

// Since MOD_KEYUP is masked out on both sides, Ctrl+A and Ctrl+A with MOD_KEYUP collide.
bool same_combination(const HotKey& entry, UINT modifiers, UINT key)
{
  return entry.key == key && (entry.modifiers & COMBINATION_MODIFIERS) == (modifiers & COMBINATION_MODIFIERS);
}

}

// Returns a copy, which stays valid when the table changes later.
std::optional<HotKey> hot_key_for(UINT modifiers, UINT key)
{
  drop_dead_windows();
  for (const HotKey& entry : table())
    if (same_combination(entry, modifiers, key))
      return entry;
  return std::nullopt;
}

// Entries with a window are left alone here; they go once the tree no longer finds that window.
void release_hot_keys(int process)
{
  std::erase_if(table(), [process](const HotKey& entry) { return !entry.window && entry.process == process; });
}

void clear_hot_keys() { table().clear(); }

void provide_library_exports()
{
  // Through void (*)(), the type that converts to and from any function type.
  kernel::provide_export(u"\\Windows\\coredll.dll", u"UnregisterFunc1",
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&UnregisterFunc1)));
}

}

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
try {
  if (window) {
    const user::Window* owner = user::tree().find(window);
    // A process can claim keys only for its own windows.
    if (!owner || owner->process != user::current_process()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  if (virtualKey == 0 || virtualKey > 0xFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // This lookup also sweeps dead windows, so a combination last held by a destroyed window is free
  // again.
  if (user::hot_key_for(modifiers, virtualKey)) {
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
  }
  user::table().push_back({ user::current_process(), window, id, modifiers, virtualKey });
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

BOOL UnregisterHotKey(HWND window, int id)
try {
  user::drop_dead_windows();
  int process = user::current_process();
  // Window, id and process must all match, which keeps one process from removing another's
  // windowless entry with the same id. Ids are not checked for duplicates on registering; of
  // several matches the oldest goes.
  auto found = std::find_if(user::table().begin(), user::table().end(), [&](const user::HotKey& entry) {
    return entry.window == window && entry.id == id && entry.process == process;
  });
  if (found == user::table().end()) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  user::table().erase(found);
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}

// Matches on the combination alone, ignoring process, window and id. Finding nothing returns FALSE
// without setting an error code.
BOOL UnregisterFunc1(UINT modifiers, UINT virtualKey)
try {
  user::drop_dead_windows();
  size_t removed = std::erase_if(
      user::table(), [&](const user::HotKey& entry) { return user::same_combination(entry, modifiers, virtualKey); });
  return removed > 0;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
