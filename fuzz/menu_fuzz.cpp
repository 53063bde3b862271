// Any bytes as a menu template and as a packed bitmap, read as LoadMenuW
// and TB_ADDBITMAP read them: a menu that is accepted is walked and
// destroyed whole; nothing may crash, hang or leak.
#include "platform/controls/menu.h"
#include "platform/controls/toolbar_images.h"
#include "platform/win32.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (auto menu = controls::menu_from_template(data, size)) {
    int count = GetMenuItemCount(*menu);
    for (int i = 0; i < count; ++i) {
      GetMenuItemID(*menu, i);
      GetMenuItemCount(GetSubMenu(*menu, i));
    }
    DestroyMenu(*menu);
  }
  if (auto pixels = controls::decode_packed_bitmap(data, size)) {
    if (pixels->rows.size() != size_t(pixels->width) * size_t(pixels->height))
      __builtin_trap();
  }
  return 0;
}
