/*
 * Sorts a key into one of three outcomes through fixed ranges and a small table, keeping no state
 * between calls. key_meaning tries a hardware button first, then a virtual key, and makes
 * characters only when both fail, so a result carries at most one of the three. A key that fits
 * nowhere gives an empty result.
 */
#include "platform/device/x11/keys.h"

#include <array>
#include <utility>

namespace device::x11 {
namespace {

constexpr uint32_t KEYSYM_F1 = 0xffbe;
constexpr uint32_t KEYSYM_F5 = 0xffc2;
constexpr uint32_t UNICODE_KEYSYM = 0x01000000;

// Keysyms of the keys the device has, and their virtual keys.
constexpr std::array<std::pair<uint32_t, uint32_t>, 22> NAMED_KEYS { {
    { 0xff08, 0x08 }, // BackSpace
    { 0xff09, 0x09 }, // Tab
    { 0xfe20, 0x09 }, // ISO_Left_Tab (Shift+Tab)
    { 0xff0d, 0x0d }, // Return
    { 0xff8d, 0x0d }, // KP_Enter
    { 0xffe1, 0x10 }, { 0xffe2, 0x10 }, // Shift
    { 0xffe3, 0x11 }, { 0xffe4, 0x11 }, // Control
    { 0xffe9, 0x12 }, { 0xffea, 0x12 }, // Alt
    { 0xff1b, 0x1b }, // Escape
    { 0x0020, 0x20 }, // space
    { 0xff55, 0x21 }, // Prior
    { 0xff56, 0x22 }, // Next
    { 0xff57, 0x23 }, // End
    { 0xff50, 0x24 }, // Home
    { 0xff51, 0x25 }, // Left
    { 0xff52, 0x26 }, // Up
    { 0xff53, 0x27 }, // Right
    { 0xff54, 0x28 }, // Down
    { 0xffff, 0x2e }, // Delete
} };

uint32_t virtual_key_of(uint32_t keysym)
{
  if (keysym >= 'a' && keysym <= 'z')
    return keysym - 'a' + 'A';
  if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9'))
    return keysym;
  for (auto [named, virtual_key] : NAMED_KEYS)
    if (named == keysym)
      return virtual_key;
  return 0;
}

std::u16string characters_of(uint32_t keysym)
{
  uint32_t code = 0;
  // Keysyms in these Latin-1 ranges equal their code points (0xe9 is U+00E9); the others accepted
  // carry it in the low 24 bits, so 0x010020ac gives U+20AC.
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
    code = keysym;
  else if ((keysym & 0xff000000) == UNICODE_KEYSYM)
    code = keysym & 0x00ffffff;
  if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    return {};
  if (code < 0x10000)
    return std::u16string(1, char16_t(code));
  // U+1F600 leaves 0xf600: the upper bits 0x3d give 0xd83d, the lower ten 0x200 give 0xde00.
  code -= 0x10000;
  return { char16_t(0xd800 + (code >> 10)), char16_t(0xdc00 + (code & 0x3ff)) };
}

}

KeyMeaning key_meaning(uint32_t base, uint32_t typed, bool control)
{
  KeyMeaning meaning;
  if (base >= KEYSYM_F1 && base <= KEYSYM_F5) {
    // 0xffc0 - 0xffbe + 1 makes button 3.
    meaning.hardware_button = int(base - KEYSYM_F1) + 1;
    return meaning;
  }
  // Looked up from the unmodified keysym, so Shift+1 is still virtual key 0x31.
  meaning.virtual_key = virtual_key_of(base);
  if (meaning.virtual_key == 0 && !control)
    meaning.characters = characters_of(typed ? typed : base);
  return meaning;
}

}
