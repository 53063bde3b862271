// The device's hot-key table: key combinations claimed by a window or, with
// no window, by a process, with RegisterHotKey; UnregisterFunc1 takes a
// combination away from whoever holds it.
#pragma once

#include "platform/win32/user.h"

#include <optional>

// An entry point of coredll.dll that programs fetch by name: frees the key
// combination for a new registration, whoever holds it. TRUE when a
// registration was removed.
BOOL UnregisterFunc1(UINT modifiers, UINT virtualKey);

namespace user {

struct HotKey {
  int process { 0 };
  HWND window { nullptr };
  int id { 0 };
  UINT modifiers { 0 };
  UINT key { 0 };
};

// The registration holding that combination, if any.
std::optional<HotKey> hot_key_for(UINT modifiers, UINT key);

// Makes UnregisterFunc1 an entry point of the device's coredll.dll.
void provide_library_exports();

// A process's registrations without a window end with it.
void release_hot_keys(int process);
void clear_hot_keys();

}
