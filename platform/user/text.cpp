/*
 * Compares and copies UTF-16 text by single code units, with a null pointer read as an empty
 * string.
 */
#include "platform/user/text.h"

namespace user::text {
namespace {

char16_t fold(char16_t c)
{
  if (c >= u'a' && c <= u'z')
    return char16_t(c - 0x20);
  // Latin-1 capitals also lie 0x20 lower, so é (0xE9) gives É (0xC9); 0xF7 is the division sign,
  // not a letter.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
    return char16_t(c - 0x20);
  return c;
}

}

bool equal_ignoring_case(std::u16string_view a, std::u16string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

std::u16string_view view(LPCWSTR text)
{
  return text ? std::u16string_view(text) : std::u16string_view();
}

int copy_terminated(std::u16string_view source, LPWSTR target, int capacity)
{
  if (!target || capacity <= 0)
    return 0;
  size_t count = std::min(source.size(), size_t(capacity - 1));
  source.copy(target, count);
  target[count] = 0;
  return int(count);
}

}
