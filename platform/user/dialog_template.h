// Dialog templates read from the binary form the resource compiler writes:
// DLGTEMPLATE (DIALOG) and DLGTEMPLATEEX (DIALOGEX), with their items.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace user {

// A menu, class or title field: none, a number (0xFFFF and an ordinal) or a
// string.
struct TemplateName {
  std::optional<uint16_t> ordinal;
  std::u16string text;

  bool empty() const { return !ordinal && text.empty(); }
};

struct DialogItem {
  DWORD style { 0 };
  DWORD ex_style { 0 };
  short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
  DWORD id { 0 };
  TemplateName class_name;   // an ordinal is one of the predefined atoms (0x80 button ...)
  TemplateName title;        // an ordinal names a resource (an icon's, for SS_ICON)
  std::vector<uint8_t> creation_data;
};

struct DialogTemplate {
  bool extended { false };
  DWORD style { 0 };
  DWORD ex_style { 0 };
  short x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
  TemplateName menu;
  TemplateName class_name;
  std::u16string title;
  bool has_font { false };
  uint16_t point_size { 0 };
  uint16_t font_weight { 0 };  // extended templates only
  uint8_t font_italic { 0 };
  uint8_t font_charset { 0 };
  std::u16string font_face;
  std::vector<DialogItem> items;
};

// Reads a template of at most `size` bytes; nothing when it is cut short or
// malformed.
std::optional<DialogTemplate> parse_dialog_template(const uint8_t* data, size_t size);

// The class a template names: the predefined atoms map to their class names.
std::u16string item_class_name(const TemplateName& name);

}

namespace user {

// The binary form of a template (DLGTEMPLATE, or DLGTEMPLATEEX when
// `extended`), as the resource compiler would write it: for dialogs that
// the platform makes in code.
std::vector<uint8_t> write_dialog_template(const DialogTemplate& dialog);

}
