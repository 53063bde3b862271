// LoadMenuW, DestroyMenu and the questions about a menu's items.
#include "platform/controls/menu.h"

#include "platform/core/api_boundary.h"
#include "platform/core/handle_table.h"
#include "platform/resources/resource_lookup.h"

namespace controls {
namespace {

using MenuTable = platform::HandleTable<Menu, platform::HandleKind::Menu>;

MenuTable& menus()
{
  static MenuTable table;
  return table;
}

// Gives an empty menu, or a null handle when the table returns 0 for no free entry.
HMENU new_menu()
{
  Menu* menu = nullptr;
  uint64_t value = menus().allocate(&menu);
  if (value)
    menu->items.clear();
  return platform::handle_cast<HMENU>(value);
}

// Destroys a menu and, through its items, the pop-ups it owns. An item without a pop-up holds a
// null handle, for which find_menu returns null, and that ends the recursion.
void destroy_menu(HMENU handle)
{
  Menu* menu = find_menu(handle);
  if (!menu)
    return;
  // The items are moved out first because the menu must not be touched once its handle is
  // released, and the pop-up handles are still needed after that.
  std::vector<MenuItem> items = std::move(menu->items);
  menu->items.clear();
  menus().release(handle);
  for (const MenuItem& item : items)
    destroy_menu(item.popup);
}

// Reads the menu template a word at a time; any read past the end fails
// the whole parse.
class TemplateReader {
public:
  TemplateReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) { }

  std::optional<uint16_t> word()
  {
    if (m_offset + 2 > m_size)
      return std::nullopt;
    // Words are little-endian whatever the host: the bytes 0x34 0x12 give 0x1234.
    uint16_t value = uint16_t(m_data[m_offset] | (m_data[m_offset + 1] << 8));
    m_offset += 2;
    return value;
  }
  std::optional<std::u16string> text()
  {
    std::u16string result;
    while (auto unit = word()) {
      if (*unit == 0)
        return result;
      result.push_back(char16_t(*unit));
    }
    return std::nullopt;
  }
  bool skip(size_t bytes)
  {
    // The offset never passes the size, so this subtraction cannot wrap, as adding a large count
    // to the offset could.
    if (bytes > m_size - m_offset)
      return false;
    m_offset += bytes;
    return true;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset { 0 };
};

// Pop-ups nest at most this deep; a deeper template is refused.
constexpr int MAX_DEPTH = 8;

bool read_items(TemplateReader& reader, HMENU into, int depth);

// Reads one item and, for a pop-up, its whole submenu. `last` is set as soon as the flags are read
// and tells read_items to stop after this item.
std::optional<MenuItem> read_item(TemplateReader& reader, int depth, bool& last)
{
  auto flags = reader.word();
  if (!flags)
    return std::nullopt;
  last = *flags & MF_END;
  MenuItem item;
  item.flags = *flags & (MF_POPUP | MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
  // A pop-up has no command word in the template; its text follows the flags directly.
  if (!(*flags & MF_POPUP)) {
    auto command = reader.word();
    if (!command)
      return std::nullopt;
    item.command = *command;
  }
  auto text = reader.text();
  if (!text)
    return std::nullopt;
  item.text = std::move(*text);
  if (*flags & MF_POPUP) {
    // The top level is depth 0, so pop-ups can be made at depths 0 to 7 and one at depth 8 fails.
    if (depth >= MAX_DEPTH || !(item.popup = new_menu()))
      return std::nullopt;
    if (!read_items(reader, item.popup, depth + 1)) {
      // The pop-up is not yet in its parent's list, so destroying the parent would miss it; it has
      // to go here.
      destroy_menu(item.popup);
      return std::nullopt;
    }
  } else if (item.command == 0 && item.text.empty()) {
    item.flags |= MF_SEPARATOR; // how the resource compiler writes SEPARATOR
  }
  return item;
}

bool read_items(TemplateReader& reader, HMENU into, int depth)
{
  for (bool last = false; !last;) {
    auto item = read_item(reader, depth, last);
    if (!item)
      return false;
    // The menu is looked up again for each item, so no pointer into the table is held while
    // read_item allocates further menus.
    find_menu(into)->items.push_back(std::move(*item));
  }
  return true;
}

}

Menu* find_menu(HMENU menu) { return menus().find(menu); }

// The header's second word counts extra bytes to skip before the first item; a version other than
// 0 is refused. On failure the items read so far go with the top menu.
std::optional<HMENU> menu_from_template(const uint8_t* data, size_t size)
{
  TemplateReader reader(data, size);
  auto version = reader.word();
  auto header_size = reader.word();
  if (!version || !header_size || *version != 0 || !reader.skip(*header_size))
    return std::nullopt;
  HMENU menu = new_menu();
  if (!menu)
    return std::nullopt;
  if (!read_items(reader, menu, 0)) {
    destroy_menu(menu);
    return std::nullopt;
  }
  return menu;
}

}

using controls::find_menu;

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName)
try {
  auto found = resources::find_resource(hInstance, RT_MENU, lpMenuName);
  if (!found)
    return nullptr;
  auto menu = controls::menu_from_template(found->entry->data, found->entry->size);
  if (!menu) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return *menu;
} catch (...) {
  // Exceptions, such as a failed allocation while parsing, stop here and do not cross the API.
  return platform::api_failure<HMENU>(nullptr);
}

BOOL DestroyMenu(HMENU hMenu)
{
  if (!find_menu(hMenu)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  controls::destroy_menu(hMenu);
  return TRUE;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
  controls::Menu* menu = find_menu(hMenu);
  if (!menu || nPos < 0 || size_t(nPos) >= menu->items.size())
    return nullptr;
  // Null as well for an item that is a command or separator, without an error code being set.
  return menu->items[size_t(nPos)].popup;
}

int GetMenuItemCount(HMENU hMenu)
{
  controls::Menu* menu = find_menu(hMenu);
  if (!menu) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return int(menu->items.size());
}

// UINT(-1) stands for a bad handle, a bad position and a pop-up alike, since a pop-up has no
// command of its own.
UINT GetMenuItemID(HMENU hMenu, int nPos)
{
  controls::Menu* menu = find_menu(hMenu);
  if (!menu || nPos < 0 || size_t(nPos) >= menu->items.size() || menu->items[size_t(nPos)].popup)
    return UINT(-1);
  return menu->items[size_t(nPos)].command;
}
