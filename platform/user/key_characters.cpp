/*
 * Maps a virtual key and its modifiers to the character typed, with 0 for none.
 */
#include "platform/user/key_characters.h"

#include "platform/win32/user.h"

namespace user {

WCHAR character_for_key(UINT virtual_key, Modifier modifiers)
{
  bool shift = has(modifiers, Modifier::Shift);
  if (virtual_key >= 'A' && virtual_key <= 'Z') {
    // Control wins over Shift and gives the control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
    if (has(modifiers, Modifier::Control))
      return WCHAR(virtual_key - 'A' + 1);
    return WCHAR(shift ? virtual_key : virtual_key - 'A' + 'a');
  }
  if (has(modifiers, Modifier::Control))
    return 0;
  if (virtual_key >= '0' && virtual_key <= '9') {
    // Indexed by digit, so '0' comes first: Shift+2 picks entry 2, '@'.
    static constexpr char16_t SHIFTED_DIGITS[] = u")!@#$%^&*(";
    return shift ? SHIFTED_DIGITS[virtual_key - '0'] : WCHAR(virtual_key);
  }
  switch (virtual_key) {
  case VK_SPACE:
    return u' ';
  case VK_RETURN:
    return u'\r';
  case VK_TAB:
    return u'\t';
  case VK_ESCAPE:
    return 0x1B;
  case VK_BACK:
    return 0x08;
  default:
    return 0;
  }
}

}
