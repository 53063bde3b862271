// What an X key means on the device: a virtual key (whose characters the
// window system derives itself, as TranslateMessage does), a hardware
// button (F1 to F5), or characters for keys the device has no virtual key
// for (punctuation, letters beyond ASCII).
#pragma once

#include <cstdint>
#include <string>

namespace device::x11 {

struct KeyMeaning {
  uint32_t virtual_key { 0 };
  int hardware_button { 0 };   // 1 to 5
  std::u16string characters;   // typed on the press, only when virtual_key gives none
};

// `base` is the key's keysym without modifiers, `typed` the keysym the
// modifiers in effect select; `control` whether Ctrl is held.
KeyMeaning key_meaning(uint32_t base, uint32_t typed, bool control);

}
