// PropertySheetW: a modal dialog of the device below the task bar, with the
// shell's caption (its title and an OK button), a tab control (child 0x3020)
// labelled with the pages' captions, the sheet's link sentence and the
// current page, a child dialog made from its template the first time it is
// shown. Leaving a page, by its tab or by OK, first asks it with
// PSN_KILLACTIVE; a page that answers TRUE (DWL_MSGRESULT) stays. The sheet
// lays itself out over the part of it that is on the screen, the tabs at the
// top or, with TCS_BOTTOM, at the bottom.
#include "platform/controls/controls.h"
#include "platform/core/api_boundary.h"
#include "platform/controls/look.h"
#include "platform/device/device.h"
#include "platform/resources/resource_lookup.h"
#include "platform/shell/dialog_caption.h"
#include "platform/shell/dialog_scroll.h"
#include "platform/shell/layout.h"
#include "platform/shell/sheet_link.h"
#include "platform/user/dialog_manager.h"
#include "platform/win32.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace shell {
namespace {

constexpr int TAB_CONTROL_ID = 0x3020;
constexpr size_t LINK_TEXT_CAPACITY = 1024;

struct Page {
  PROPSHEETPAGEW record {};
  user::DialogTemplate page_template;
  std::u16string title;
  HWND window { nullptr };
};

struct Sheet {
  PROPSHEETHEADERW header {};
  std::vector<Page> pages;
  int current { -1 };
  HWND tabs { nullptr };
  HWND link { nullptr };
  bool ended { false };
  bool destroyed { false };
  INT_PTR result { 0 };
};

// The sheet window's part of its record. The sheet is shared with the
// running PropertySheetW and with each message being handled, so that it
// outlives a window destroyed under them.
struct SheetRecord : user::WindowRecord {
  explicit SheetRecord(std::shared_ptr<Sheet> made)
      : sheet(std::move(made))
  {
  }
  std::shared_ptr<Sheet> sheet;
};

// None once the window is being destroyed.
std::shared_ptr<Sheet> sheet_of(HWND window)
{
  SheetRecord* record = user::dialog_extension<SheetRecord>(window);
  return record && !record->sheet->destroyed ? record->sheet : nullptr;
}

std::optional<user::DialogTemplate> page_template(const PROPSHEETPAGEW& page)
{
  if (page.dwFlags & PSP_DLGINDIRECT) {
    if (!page.pszTemplate)
      return std::nullopt;
    // A template in memory is read as far as its fields reach.
    return user::parse_dialog_template(reinterpret_cast<const uint8_t*>(page.pszTemplate),
        std::numeric_limits<size_t>::max() / 2);
  }
  std::optional<resources::FoundResource> found = resources::find_resource(page.hInstance, RT_DIALOG, page.pszTemplate);
  if (!found)
    return std::nullopt;
  return user::parse_dialog_template(found->entry->data, found->entry->size);
}

// Every record's size must be this platform's; every page's template must be there.
bool load_pages(const PROPSHEETHEADERW& header, std::vector<Page>& pages)
{
  for (UINT i = 0; i < header.nPages; ++i) {
    const PROPSHEETPAGEW& record = header.ppsp[i];
    if (record.dwSize != sizeof(PROPSHEETPAGEW))
      return false;
    std::optional<user::DialogTemplate> parsed = page_template(record);
    if (!parsed)
      return false;
    Page page;
    page.record = record;
    page.title = (record.dwFlags & PSP_USETITLE) && record.pszTitle && !IS_INTRESOURCE(record.pszTitle)
        ? std::u16string(record.pszTitle)
        : parsed->title;
    page.page_template = std::move(*parsed);
    pages.push_back(std::move(page));
  }
  return true;
}

int line_height(HWND window)
{
  controls::MeasuringContext measuring(window, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics {};
  GetTextMetricsW(measuring.dc(), &metrics);
  return metrics.tmHeight;
}

// The pages' area, the tab row and the link sentence, over the part of the
// sheet that the screen shows.
void lay_out(HWND window, Sheet& sheet)
{
  RECT client {};
  GetClientRect(window, &client);
  RECT on_screen {};
  GetWindowRect(window, &on_screen);
  int bottom = std::max<int>(0, std::min<int>(client.bottom, device::config().height - on_screen.top));
  int width = client.right;
  int tab_height = line_height(window) + 8;
  int link_height = sheet.link ? line_height(window) + 6 : 0;
  bool tabs_at_bottom = GetWindowLongW(sheet.tabs, GWL_STYLE) & TCS_BOTTOM;
  int pages_top = tabs_at_bottom ? 0 : tab_height;
  int pages_bottom = std::max(pages_top, bottom - link_height - (tabs_at_bottom ? tab_height : 0));
  MoveWindow(sheet.tabs, 0, tabs_at_bottom ? bottom - tab_height : 0, width, tab_height, TRUE);
  if (sheet.link)
    MoveWindow(sheet.link, 0, pages_bottom, width, link_height, TRUE);
  for (Page& page : sheet.pages)
    if (page.window) {
      MoveWindow(page.window, 0, pages_top, width, pages_bottom - pages_top, TRUE);
      fit_dialog_scrolling(page.window);
    }
}

LRESULT notify_page(HWND window, Page& page, UINT code)
{
  if (!page.window)
    return 0;
  PSHNOTIFY notice { { window, 0, code }, 0 };
  return SendMessageW(page.window, WM_NOTIFY, 0, LPARAM(&notice));
}

// True when the current page lets itself be left.
bool leave_current(HWND window, Sheet& sheet)
{
  if (sheet.current < 0)
    return true;
  return notify_page(window, sheet.pages[size_t(sheet.current)], PSN_KILLACTIVE) == 0;
}

// A page is a child dialog filling the pages' area, without a caption.
bool create_page(HWND window, Page& page)
{
  user::DialogTemplate child = page.page_template;
  child.style = (child.style & ~DWORD(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
  child.x = child.y = 0;
  page.window = user::create_dialog(page.record.hInstance, child, window, page.record.pfnDlgProc,
      LPARAM(&page.record), false);
  return page.window != nullptr;
}

void show_page(HWND window, Sheet& sheet, int index)
{
  Page& page = sheet.pages[size_t(index)];
  bool on_tabs = GetFocus() == sheet.tabs;
  if (!page.window && !create_page(window, page))
    return;
  if (!sheet_of(window))
    return;
  int previous = std::exchange(sheet.current, index);
  lay_out(window, sheet);
  ShowWindow(page.window, SW_SHOW);
  if (previous >= 0 && previous != index && sheet.pages[size_t(previous)].window)
    ShowWindow(sheet.pages[size_t(previous)].window, SW_HIDE);
  notify_page(window, page, PSN_SETACTIVE);
  // Pages changed from the tab row by the keys leave the focus there.
  if (on_tabs) {
    SetFocus(sheet.tabs);
    return;
  }
  if (HWND first = user::first_focus_control(page.window))
    user::place_dialog_focus(page.window, first);
  else
    SetFocus(page.window);
}

// A page chosen by the keys, as a tap on its tab would: the current page may
// refuse to be left.
void select_page(HWND window, Sheet& sheet, int index)
{
  if (index == sheet.current || index < 0 || size_t(index) >= sheet.pages.size() || !leave_current(window, sheet))
    return;
  SendMessageW(sheet.tabs, TCM_SETCURSEL, WPARAM(index), 0);
  show_page(window, sheet, index);
}

void end_sheet(HWND window, Sheet& sheet, INT_PTR result)
{
  sheet.result = result;
  sheet.ended = true;
  (void)window;
}

void press_ok(HWND window, Sheet& sheet)
{
  if (!leave_current(window, sheet))
    return;
  for (Page& page : sheet.pages)
    notify_page(window, page, PSN_APPLY);
  end_sheet(window, sheet, 1);
}

void press_cancel(HWND window, Sheet& sheet)
{
  for (Page& page : sheet.pages)
    notify_page(window, page, PSN_RESET);
  end_sheet(window, sheet, 0);
}

void fill_tabs(Sheet& sheet)
{
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    TCITEMW item {};
    item.mask = TCIF_TEXT;
    item.pszText = sheet.pages[i].title.data();
    SendMessageW(sheet.tabs, TCM_INSERTITEMW, i, LPARAM(&item));
  }
}

int call_back(const Sheet& sheet, HWND window, UINT message, LPARAM lParam)
{
  if (!(sheet.header.dwFlags & PSH_USECALLBACK) || !sheet.header.pfnCallback)
    return 0;
  return sheet.header.pfnCallback(window, message, lParam);
}

void initialise(HWND window, Sheet& sheet)
{
  int width = device::config().width;
  int height = device::config().height;
  MoveWindow(window, 0, platform::TASK_BAR_HEIGHT, width, height - platform::TASK_BAR_HEIGHT, FALSE);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  call_back(sheet, window, PSCB_GETVERSION, 0);
  sheet.tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, width, 1, window,
      reinterpret_cast<HMENU>(intptr_t(TAB_CONTROL_ID)), nullptr, nullptr);
  SendMessageW(sheet.tabs, WM_SETFONT, WPARAM(font), FALSE);
  fill_tabs(sheet);
  std::u16string sentence(LINK_TEXT_CAPACITY, u'\0');
  call_back(sheet, window, PSCB_GETLINKTEXT, LPARAM(sentence.data()));
  sentence.resize(std::min(sentence.find(u'\0'), LINK_TEXT_CAPACITY - 1));
  if (!sentence.empty())
    sheet.link = create_link_window(window, sentence, font);
  UINT start = sheet.header.nStartPage < sheet.header.nPages ? sheet.header.nStartPage : 0;
  SendMessageW(sheet.tabs, TCM_SETCURSEL, start, 0);
  show_page(window, sheet, int(start));
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | LONG(WS_EX_CAPTIONOKBTN));
  attach_dialog_caption(window);
}

INT_PTR on_notify(HWND window, Sheet& sheet, const NMHDR& header)
{
  if (header.hwndFrom != sheet.tabs)
    return FALSE;
  if (header.code == TCN_SELCHANGING) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, leave_current(window, sheet) ? FALSE : TRUE);
    return TRUE;
  }
  if (header.code == TCN_SELCHANGE) {
    int index = int(SendMessageW(sheet.tabs, TCM_GETCURSEL, 0, 0));
    if (index >= 0 && size_t(index) < sheet.pages.size())
      show_page(window, sheet, index);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK sheet_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  std::shared_ptr<Sheet> sheet = sheet_of(window);
  if (message == WM_INITDIALOG) {
    if (sheet)
      initialise(window, *sheet);
    return FALSE;
  }
  if (!sheet)
    return FALSE;
  switch (message) {
  case WM_SIZE:
    lay_out(window, *sheet);
    return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK)
      press_ok(window, *sheet);
    else if (LOWORD(wParam) == IDCANCEL)
      press_cancel(window, *sheet);
    return TRUE;
  case WM_NOTIFY:
    return lParam ? on_notify(window, *sheet, *reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
  case WM_DESTROY:
    sheet->destroyed = true;
    return FALSE;
  default:
    return FALSE;
  }
}

// The tab order of the sheet: the tab row, then the current page's controls.
std::vector<HWND> tab_order(const Sheet& sheet, HWND page)
{
  std::vector<HWND> order { sheet.tabs };
  HWND first = page ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
  for (HWND control = first; control;) {
    order.push_back(control);
    control = GetNextDlgTabItem(page, control, FALSE);
    if (control == first)
      break;
  }
  return order;
}

void move_focus(const Sheet& sheet, HWND page, bool backwards)
{
  std::vector<HWND> order = tab_order(sheet, page);
  HWND focus = GetFocus();
  while (focus && focus != sheet.tabs && page && GetParent(focus) != page)
    focus = GetParent(focus);
  auto at = std::find(order.begin(), order.end(), focus);
  size_t index = at == order.end() ? 0 : size_t(at - order.begin());
  size_t next = (index + (backwards ? order.size() - 1 : 1)) % order.size();
  if (at == order.end())
    next = 0;
  if (order[next] == sheet.tabs)
    SetFocus(sheet.tabs);
  else
    user::place_dialog_focus(page, order[next]);
}

bool lies_within(HWND window, HWND inner)
{
  for (HWND at = inner; at; at = GetParent(at))
    if (at == window)
      return true;
  return false;
}

bool is_push_button(HWND control)
{
  return control && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// The sheet's own keys, before the page's: Ctrl+Tab and Ctrl+Shift+Tab change
// pages, Tab runs through the tab row and the page's controls, and Enter is
// the sheet's OK unless a push button of the page has the focus or the
// focused control wants the key.
bool sheet_key(HWND window, Sheet& sheet, HWND page, const MSG& msg)
{
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != VK_RETURN))
    return false;
  LRESULT code = msg.hwnd ? SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, LPARAM(&msg)) : 0;
  bool backwards = GetKeyState(VK_SHIFT) < 0;
  if (msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
    int count = int(sheet.pages.size());
    select_page(window, sheet, (sheet.current + (backwards ? count - 1 : 1)) % count);
    return true;
  }
  if (code & DLGC_WANTALLKEYS)
    return false;
  if (msg.wParam == VK_TAB) {
    if (code & DLGC_WANTTAB)
      return false;
    move_focus(sheet, page, backwards);
    return true;
  }
  if (is_push_button(msg.hwnd) && page && GetParent(msg.hwnd) == page)
    return false;
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return true;
}

// The keys of the current page are its own dialog's (the arrows, Space),
// after the sheet's own; the rest the sheet's.
void run(HWND window, Sheet& sheet)
{
  while (!sheet.ended && IsWindow(window)) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (got < 0)
      break;
    HWND page = sheet.current >= 0 ? sheet.pages[size_t(sheet.current)].window : nullptr;
    if (lies_within(window, msg.hwnd) && sheet_key(window, sheet, page, msg))
      continue;
    if (page && IsDialogMessageW(page, &msg))
      continue;
    if (IsDialogMessageW(window, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

user::DialogTemplate sheet_template(const PROPSHEETHEADERW& header)
{
  user::DialogTemplate made;
  made.style = WS_POPUP | DS_SETFONT;
  made.has_font = true;
  made.point_size = 8;
  made.font_face = u"System";
  if (header.pszCaption && !IS_INTRESOURCE(header.pszCaption))
    made.title = header.pszCaption;
  return made;
}

}
}

using namespace shell;

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph)
try {
  if (!lppsph || lppsph->dwSize != sizeof(PROPSHEETHEADERW) || !(lppsph->dwFlags & PSH_PROPSHEETPAGE)
      || lppsph->nPages == 0 || !lppsph->ppsp) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto sheet = std::make_shared<Sheet>();
  sheet->header = *lppsph;
  if (!load_pages(*lppsph, sheet->pages)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  HWND window = user::create_dialog(lppsph->hInstance, sheet_template(*lppsph), lppsph->hwndParent, sheet_procedure,
      0, true, std::make_unique<SheetRecord>(sheet));
  if (!window)
    return -1;
  call_back(*sheet, window, PSCB_INITIALIZED, 0);
  run(window, *sheet);
  INT_PTR result = sheet->ended ? sheet->result : 0;
  user::end_dialog(window, result);
  if (IsWindow(window))
    DestroyWindow(window);
  return result;
} catch (...) {
  return platform::api_failure<INT_PTR>(-1);
}
