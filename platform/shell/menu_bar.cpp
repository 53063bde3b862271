// SHCreateMenuBar: the shell's menu bar, a toolbar along the bottom of the
// screen owned by the program's window, built from a menu-bar description
// (RCDATA) and the menu it names.
#include "platform/controls/toolbar.h"
#include "platform/core/api_boundary.h"
#include "platform/core/unique_handle.h"
#include "platform/device/device.h"
#include "platform/resources/resource_lookup.h"
#include "platform/win32.h"

#include <optional>
#include <string>
#include <vector>

namespace shell {
namespace {

constexpr int MENU_BAR_HEIGHT = 26; // as the task bar at the top
constexpr size_t WORDS_PER_BUTTON = 7;
constexpr int STRING_LENGTH = 256;

struct BarButton {
  TBBUTTON record {};
  std::u16string text;
};

struct BarDescription {
  UINT menu { 0 };
  std::vector<BarButton> buttons;
};

uint16_t word_at(const uint8_t* data, size_t index) { return uint16_t(data[index * 2] | data[index * 2 + 1] << 8); }

// The description word by word: the menu, the button count, then each
// button's image, command, state, style, string, a zero word and the pop-up
// of the menu it opens. Nothing when the words run out.
std::optional<BarDescription> read_description(HINSTANCE module, UINT id)
{
  auto found = resources::find_resource(module, RT_RCDATA, MAKEINTRESOURCEW(id));
  if (!found)
    return std::nullopt;
  const uint8_t* data = found->entry->data;
  size_t words = found->entry->size / 2;
  if (words < 2)
    return std::nullopt;
  BarDescription description;
  description.menu = word_at(data, 0);
  size_t count = word_at(data, 1);
  if (words < 2 + count * WORDS_PER_BUTTON)
    return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    size_t at = 2 + i * WORDS_PER_BUTTON;
    BarButton button;
    button.record.iBitmap = int16_t(word_at(data, at)); // I_IMAGENONE is stored as 0xFFFE
    button.record.idCommand = word_at(data, at + 1);
    button.record.fsState = BYTE(word_at(data, at + 2));
    button.record.fsStyle = BYTE(word_at(data, at + 3));
    if (UINT string = word_at(data, at + 4)) {
      WCHAR text[STRING_LENGTH] {};
      int length = LoadStringW(module, string, text, STRING_LENGTH);
      button.text.assign(text, size_t(length > 0 ? length : 0));
    }
    button.record.dwData = word_at(data, at + 6);
    description.buttons.push_back(std::move(button));
  }
  return description;
}

HWND create_bar(HWND owner, HINSTANCE module, bool hidden)
{
  const device::DeviceConfig& screen = device::config();
  DWORD style = WS_POPUP | (hidden ? 0 : WS_VISIBLE);
  return CreateWindowExW(WS_EX_NOACTIVATE, TOOLBARCLASSNAMEW, u"", style, 0,
      screen.height - MENU_BAR_HEIGHT, screen.width, MENU_BAR_HEIGHT, owner, nullptr, module,
      nullptr);
}

void add_buttons(HWND bar, std::vector<BarButton>& buttons)
{
  std::vector<TBBUTTON> records;
  for (BarButton& button : buttons) {
    button.record.iString = button.text.empty() ? -1 : INT_PTR(button.text.c_str());
    records.push_back(button.record);
  }
  if (!records.empty())
    SendMessageW(bar, TB_ADDBUTTONSW, records.size(), LPARAM(records.data()));
}

}
}

BOOL SHCreateMenuBar(SHMENUBARINFO* pmbi)
try {
  if (!pmbi || pmbi->cbSize != sizeof(SHMENUBARINFO) || !IsWindow(pmbi->hwndParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pmbi->hwndMB = nullptr;
  std::optional<shell::BarDescription> description;
  platform::UniqueHandle<HMENU, DestroyMenu> menu;
  if (!(pmbi->dwFlags & SHCMBF_EMPTYBAR)) {
    description = shell::read_description(pmbi->hInstRes, pmbi->nToolBarId);
    if (!description) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return FALSE;
    }
    menu = platform::UniqueHandle<HMENU, DestroyMenu>(LoadMenuW(pmbi->hInstRes, MAKEINTRESOURCEW(description->menu)));
    if (!menu)
      return FALSE;
  }
  // A bar that fails on its way up is taken away again, with its menu.
  platform::UniqueHandle<HWND, DestroyWindow> bar(
      shell::create_bar(pmbi->hwndParent, pmbi->hInstRes, pmbi->dwFlags & SHCMBF_HIDDEN));
  if (!bar)
    return FALSE;
  controls::set_toolbar_menu(bar.get(), menu.release()); // the bar destroys it
  if (description)
    shell::add_buttons(bar.get(), description->buttons);
  if (pmbi->nBmpId && pmbi->cBmpImages > 0)
    CommandBar_AddBitmap(bar.get(), pmbi->hInstRes, pmbi->nBmpId, pmbi->cBmpImages, 16, 16);
  UpdateWindow(bar.get());
  pmbi->hwndMB = bar.release();
  return TRUE;
} catch (...) {
  return platform::api_failure<BOOL>(FALSE);
}
