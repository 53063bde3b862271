// Which character a key press types, for TranslateMessage.
#pragma once

#include "platform/win32/types.h"

namespace user {

enum class Modifier : unsigned { None = 0, Shift = 1, Control = 2 };
inline Modifier operator|(Modifier a, Modifier b) { return Modifier(unsigned(a) | unsigned(b)); }
inline bool has(Modifier set, Modifier flag) { return unsigned(set) & unsigned(flag); }

// 0 when the key types nothing. Letters follow Shift, Ctrl+letter gives the
// control character (Ctrl+A is 1), digits with Shift the symbols above them.
WCHAR character_for_key(UINT virtual_key, Modifier modifiers);

}
