/*
 * Case-blind comparison built on one folding step per UTF-16 unit, with no locale or tables, so
 * letters beyond Latin-1 match only themselves.
 */
#include "platform/kernel/wide_string.h"

namespace kernel {

char16_t fold_case(char16_t unit)
{
  if (unit >= u'A' && unit <= u'Z')
    return char16_t(unit + 0x20);
  // Latin-1 capitals À..Þ sit 0x20 below their small letters, except ×.
  if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)
    return char16_t(unit + 0x20);
  return unit;
}

int compare_ignoring_case(std::u16string_view first, std::u16string_view second)
{
  size_t common = first.size() < second.size() ? first.size() : second.size();
  for (size_t i = 0; i < common; ++i) {
    char16_t a = fold_case(first[i]), b = fold_case(second[i]);
    if (a != b)
      return a < b ? -1 : 1;
  }
  // The common part is equal here, so the shorter text sorts first: "ab" against "ABC" compares
  // two units and gives -1.
  if (first.size() == second.size())
    return 0;
  return first.size() < second.size() ? -1 : 1;
}

bool equal_ignoring_case(std::u16string_view first, std::u16string_view second)
{
  // Differing lengths settle it without folding anything.
  return first.size() == second.size() && compare_ignoring_case(first, second) == 0;
}

std::u16string_view wide_view(const char16_t* text)
{
  return text ? std::u16string_view(text) : std::u16string_view();
}


}
