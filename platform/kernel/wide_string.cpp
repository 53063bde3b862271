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
  if (first.size() == second.size())
    return 0;
  return first.size() < second.size() ? -1 : 1;
}

bool equal_ignoring_case(std::u16string_view first, std::u16string_view second)
{
  return first.size() == second.size() && compare_ignoring_case(first, second) == 0;
}

std::u16string_view wide_view(const char16_t* text)
{
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Decodes UTF-8; a malformed sequence becomes U+FFFD.
std::u16string widen(std::string_view utf8)
{
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool well_formed = length > 0 && i + length <= utf8.size();
    for (int k = 1; well_formed && k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      well_formed = (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    if (!well_formed || code > 0x10FFFF) {
      out.push_back(u'\xFFFD');
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(code));
    }
    i += length;
  }
  return out;
}

}
