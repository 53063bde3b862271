// UTF-16 string helpers shared by the layer: the platform compares names
// (resources, modules, classes) without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace kernel {

// Lower case for ASCII and Latin-1 letters; every other unit is unchanged.
char16_t fold_case(char16_t unit);

// Negative, zero or positive, comparing unit by unit after folding case (so
// the punctuation between the two ASCII alphabets sorts before letters).
int compare_ignoring_case(std::u16string_view first, std::u16string_view second);
bool equal_ignoring_case(std::u16string_view first, std::u16string_view second);

// A NUL-terminated string as a view; null gives an empty view.
std::u16string_view wide_view(const char16_t* text);


}
