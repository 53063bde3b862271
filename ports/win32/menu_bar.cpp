// SHCreateMenuBar and CommandBar_AddBitmap on the desktop. The handheld's
// menu bar is a toolbar along the bottom of the screen, above the program's
// window; here it is a toolbar of the desktop's own (a pop-up owned by the
// parent, so it stays above it, 26 pixels high along the bottom of the work
// area) built from the RCDATA description and the menu of nToolBarId:
//
//   menu id, button count, then per button: image, command, state, style,
//   string id (0 for none), a zero word, the index of its pop-up in the menu
//
// Drop-down buttons ("Tools") open their pop-up of the menu above the bar;
// the bar's own commands and the pop-ups' go to the parent as WM_COMMAND.
// The toolbar's notifications go to a hidden child of the bar, which lives
// and dies with it and holds the bar's menu and tooltips. When the bar
// hides, the owner repaints what was under it, as on the handheld.
//
// TB_SETTOOLTIPS takes the handheld's form on this bar: wParam a count and
// lParam an array of that many strings, the tooltips of the buttons in
// order (a null string: the button's text); the desktop's form (wParam a
// tooltip window) is passed on.
#include "platform/win32.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int MENU_BAR_HEIGHT = 26;
constexpr wchar_t HOST_CLASS[] = L"VitreloMenuBarHost";
constexpr wchar_t HOST_PROPERTY[] = L"Vitrelo.MenuBar.Host";
constexpr size_t WORDS_PER_BUTTON = 7;
constexpr int TEXT_CAPACITY = 80;

struct ButtonRecord {
  WORD image;
  WORD command;
  WORD state;
  WORD style;
  WORD text;
  WORD reserved;
  WORD popup;
};

// The words of an RCDATA resource; empty when it is missing or malformed.
std::vector<WORD> description_words(HINSTANCE instance, UINT id)
{
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found ? LoadResource(instance, found) : NULL;
  const WORD* words = loaded ? static_cast<const WORD*>(LockResource(loaded)) : NULL;
  if (!words)
    return {};
  std::vector<WORD> result(words, words + SizeofResource(instance, found) / sizeof(WORD));
  if (result.size() < 2 || result.size() < 2 + size_t(result[1]) * WORDS_PER_BUTTON)
    return {};
  return result;
}

struct BarState {
  HMENU menu = NULL;
  std::vector<std::wstring> tooltips;
  std::wstring shown; // the text a tooltip shows now
};

HWND owner_of(HWND bar) { return GetWindow(bar, GW_OWNER); }

BarState* state_of(HWND host) { return reinterpret_cast<BarState*>(GetWindowLongPtrW(host, GWLP_USERDATA)); }

HWND host_of(HWND bar) { return static_cast<HWND>(GetPropW(bar, HOST_PROPERTY)); }

HMENU menu_of(HWND host) { return state_of(host) ? state_of(host)->menu : NULL; }

// The drop-down's pop-up, shown above the button, its choice sent to the
// bar's owner.
void open_popup(HWND host, const NMTOOLBARW& notice)
{
  HWND bar = notice.hdr.hwndFrom;
  TBBUTTON button {};
  LRESULT index = SendMessageW(bar, TB_COMMANDTOINDEX, notice.iItem, 0);
  if (index < 0 || !SendMessageW(bar, TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button)))
    return;
  HMENU popup = GetSubMenu(menu_of(host), int(button.dwData));
  if (!popup)
    return;
  RECT rect {};
  SendMessageW(bar, TB_GETRECT, notice.iItem, reinterpret_cast<LPARAM>(&rect));
  MapWindowPoints(bar, NULL, reinterpret_cast<POINT*>(&rect), 2);
  UINT command = UINT(TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
      rect.left, rect.top, owner_of(bar), NULL));
  if (command)
    PostMessageW(owner_of(bar), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

LRESULT on_notify(HWND host, const NMHDR& header, LPARAM lParam)
{
  if (header.code == TBN_DROPDOWN) {
    open_popup(host, *reinterpret_cast<const NMTOOLBARW*>(lParam));
    return TBDDRET_DEFAULT;
  }
  if (header.code == TTN_GETDISPINFOW && state_of(host)) {
    // The button's own tooltip, else its text.
    BarState& state = *state_of(host);
    HWND bar = GetParent(host);
    LRESULT index = SendMessageW(bar, TB_COMMANDTOINDEX, header.idFrom, 0);
    if (index >= 0 && size_t(index) < state.tooltips.size() && !state.tooltips[size_t(index)].empty()) {
      state.shown = state.tooltips[size_t(index)];
    } else {
      wchar_t text[TEXT_CAPACITY] = {};
      SendMessageW(bar, TB_GETBUTTONTEXTW, header.idFrom, reinterpret_cast<LPARAM>(text));
      state.shown = text;
    }
    reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = state.shown.data();
  }
  return 0;
}

LRESULT CALLBACK host_procedure(HWND host, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_NOTIFY:
    return on_notify(host, *reinterpret_cast<const NMHDR*>(lParam), lParam);
  case WM_COMMAND:
    // A button of the bar: its command goes to the program.
    PostMessageW(owner_of(GetParent(host)), WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
    return 0;
  case WM_NCDESTROY: {
    std::unique_ptr<BarState> state(state_of(host));
    SetWindowLongPtrW(host, GWLP_USERDATA, 0);
    if (state && state->menu)
      DestroyMenu(state->menu);
    return 0;
  }
  default:
    return DefWindowProcW(host, message, wParam, lParam);
  }
}

// The handheld keeps no pixels of a window under another: what the owner
// drew beneath the bar is repainted when the bar hides. A desktop that
// keeps each window's pixels (Wine, a compositing Windows) would show what
// the owner drew there while covered, so the port asks for the repaint.
void repaint_owner_under(HWND bar)
{
  HWND owner = owner_of(bar);
  RECT rect {};
  if (!owner || !GetWindowRect(bar, &rect))
    return;
  MapWindowPoints(NULL, owner, reinterpret_cast<POINT*>(&rect), 2);
  InvalidateRect(owner, &rect, FALSE);
}

// The handheld's TB_SETTOOLTIPS: a count and the buttons' strings.
LRESULT CALLBACK bar_subclass(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
  if (message == TB_SETTOOLTIPS && !IsWindow(reinterpret_cast<HWND>(wParam)) && lParam) {
    if (BarState* state = state_of(host_of(bar))) {
      auto* texts = reinterpret_cast<const LPCWSTR*>(lParam);
      state->tooltips.assign(wParam, std::wstring());
      for (WPARAM i = 0; i < wParam; ++i)
        state->tooltips[i] = texts[i] ? texts[i] : L"";
    }
    return 0;
  }
  if (message == WM_MOUSEACTIVATE)
    return MA_NOACTIVATE;
  if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW))
    repaint_owner_under(bar);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(bar, bar_subclass, 0);
    RemovePropW(bar, HOST_PROPERTY);
  }
  return DefSubclassProc(bar, message, wParam, lParam);
}

void register_host_class()
{
  WNDCLASSW host {};
  host.lpfnWndProc = host_procedure;
  host.hInstance = GetModuleHandleW(NULL);
  host.lpszClassName = HOST_CLASS;
  RegisterClassW(&host); // fails harmlessly once registered
}

HWND create_bar(HWND parent, HINSTANCE instance)
{
  RECT work {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Like the handheld's bars it never takes the activation: a tap on it
  // leaves the program active (whose loss of activation ends its run).
  HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, TOOLBARCLASSNAMEW, NULL,
      WS_POPUP | WS_CLIPCHILDREN | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN
          | CCS_NODIVIDER,
      work.left, work.bottom - MENU_BAR_HEIGHT, work.right - work.left, MENU_BAR_HEIGHT, parent, NULL, instance, NULL);
  if (!bar)
    return NULL;
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  HWND host = CreateWindowExW(0, HOST_CLASS, NULL, WS_CHILD, 0, 0, 0, 0, bar, NULL, GetModuleHandleW(NULL), NULL);
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, NULL, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, bar, NULL, instance, NULL);
  if (!host || !tips) {
    DestroyWindow(bar);
    return NULL;
  }
  SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new BarState));
  SetPropW(bar, HOST_PROPERTY, host);
  SendMessageW(bar, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips), 0);
  SendMessageW(bar, TB_SETPARENT, reinterpret_cast<WPARAM>(host), 0);
  SetWindowSubclass(bar, bar_subclass, 0, 0);
  return bar;
}

bool add_buttons(HWND bar, HINSTANCE instance, const std::vector<WORD>& words)
{
  state_of(host_of(bar))->menu = LoadMenuW(instance, MAKEINTRESOURCEW(words[0]));
  size_t count = words[1];
  std::vector<TBBUTTON> buttons(count);
  std::vector<std::vector<wchar_t>> texts(count, std::vector<wchar_t>(TEXT_CAPACITY, 0));
  for (size_t i = 0; i < count; ++i) {
    const WORD* w = &words[2 + i * WORDS_PER_BUTTON];
    ButtonRecord record { w[0], w[1], w[2], w[3], w[4], w[5], w[6] };
    TBBUTTON& button = buttons[i];
    // I_IMAGENONE and I_IMAGECALLBACK are negative: the word is signed.
    button.iBitmap = int(int16_t(record.image));
    button.idCommand = record.command;
    button.fsState = BYTE(record.state);
    // The handheld opens a drop-down's pop-up wherever its button is tapped.
    button.fsStyle = BYTE(record.style | ((record.style & BTNS_DROPDOWN) ? BTNS_WHOLEDROPDOWN : 0));
    button.dwData = record.popup;
    button.iString = -1;
    if (record.text && LoadStringW(instance, record.text, texts[i].data(), TEXT_CAPACITY) > 0)
      button.iString = reinterpret_cast<INT_PTR>(texts[i].data());
  }
  return count == 0 || SendMessageW(bar, TB_ADDBUTTONSW, count, reinterpret_cast<LPARAM>(buttons.data()));
}

}

BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info)
{
  if (!info || info->cbSize != sizeof(SHMENUBARINFO) || !IsWindow(info->hwndParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hwndMB = NULL;
  std::vector<WORD> words;
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    words = description_words(info->hInstRes, info->nToolBarId);
    if (words.empty()) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return FALSE;
    }
  }
  register_host_class();
  HWND bar = create_bar(info->hwndParent, info->hInstRes);
  if (!bar)
    return FALSE;
  if (!words.empty() && !add_buttons(bar, info->hInstRes, words)) {
    DestroyWindow(bar);
    return FALSE;
  }
  if (info->nBmpId && info->cBmpImages > 0)
    CommandBar_AddBitmap(bar, info->hInstRes, info->nBmpId, info->cBmpImages, 16, 16);
  if (!(info->dwFlags & SHCMBF_HIDDEN))
    ShowWindow(bar, SW_SHOWNA);
  info->hwndMB = bar;
  return TRUE;
}

int WINAPI CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmap, int images, int width, int height)
{
  SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
  TBADDBITMAP added {};
  added.hInst = instance;
  added.nID = UINT_PTR(bitmap);
  return int(SendMessageW(bar, TB_ADDBITMAP, WPARAM(images), reinterpret_cast<LPARAM>(&added)));
}
