// UTF-16 helpers for names and titles.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <string_view>

namespace user::text {

// Compares ignoring the case of ASCII and Latin-1 letters, as the window
// manager compares class names and titles.
bool equal_ignoring_case(std::u16string_view a, std::u16string_view b);

std::u16string_view view(LPCWSTR text);

// Copies at most capacity - 1 units and a terminator; returns the units copied.
int copy_terminated(std::u16string_view source, LPWSTR target, int capacity);

}
