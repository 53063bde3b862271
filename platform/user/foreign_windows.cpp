/*
 * Packs a display's window id into a tagged HWND and unpacks it again to activate that window.
 */
#include "platform/user/foreign_windows.h"

#include "platform/device/device.h"

#include <optional>
#include <string>

namespace user {
namespace {

constexpr uintptr_t TAG_MASK = uintptr_t(0xff) << 56;
constexpr uintptr_t FOREIGN_TAG = uintptr_t(0x7e) << 56;

// Keeps a null argument, passed on as a null pointer, distinct from an empty string.
std::optional<std::u16string> text_of(LPCWSTR text)
{
  return text ? std::optional<std::u16string>(text) : std::nullopt;
}

}

HWND find_foreign_window(LPCWSTR class_name, LPCWSTR title)
{
  std::optional<std::u16string> wanted_class = text_of(class_name), wanted_title = text_of(title);
  std::optional<uintptr_t> id = device::display().find_foreign_window(wanted_class ? &*wanted_class : nullptr, wanted_title ? &*wanted_title : nullptr);
  // Ids past the tag's bits cannot be told from it: not found.
  if (!id || (*id << 1 & TAG_MASK) != 0)
    return nullptr;
  // The tag fills the top byte and the id sits one bit up: id 0x21 becomes 0x7E00000000000042.
  return reinterpret_cast<HWND>(FOREIGN_TAG | *id << 1);
}

bool is_foreign_window(HWND window) { return (uintptr_t(window) & TAG_MASK) == FOREIGN_TAG; }

// Strips the tag without testing it, so callers have to check is_foreign_window first.
BOOL activate_foreign_window(HWND window)
{
  return device::display().activate_foreign_window((uintptr_t(window) & ~TAG_MASK) >> 1) ? TRUE : FALSE;
}

}
