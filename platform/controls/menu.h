// Menus as the layer keeps them: a list of items, each a command, a
// separator or a pop-up with its own menu.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace controls {

struct MenuItem {
  UINT flags { 0 }; // MF_SEPARATOR, MF_POPUP, MF_GRAYED
  UINT command { 0 };
  std::u16string text;
  HMENU popup { nullptr }; // owned by the menu that holds the item

  bool is_separator() const { return flags & MF_SEPARATOR; }
};

struct Menu {
  std::vector<MenuItem> items;
};

// The menu behind a handle; null for none or a destroyed one.
Menu* find_menu(HMENU menu);

// A menu from the bytes of a MENU resource (a header of two words, then the
// items, each its flags, its command unless it is a pop-up, and its text;
// MF_END marks the last item of a level). Nothing when the bytes are not a
// whole, well-formed menu.
std::optional<HMENU> menu_from_template(const uint8_t* data, size_t size);

}
