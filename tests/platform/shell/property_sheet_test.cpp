// PropertySheetW in the process, with pages from templates in memory: the
// records it checks, when pages are made, what it tells them, a page that
// will not be left, OK, the callbacks, the tabs and the link sentence.
#include "platform/device/event_log.h"
#include "platform/shell/help_window.h"
#include "platform/shell/sheet_link.h"
#include "platform/user/dialog_template.h"
#include "platform/user/input.h"
#include "tests/support/program_env.h"
#include "tests/support/scripted_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using user::DialogItem;
using user::DialogTemplate;

struct PageLog {
  int created { 0 };
  std::vector<UINT> notices;
  bool refuse { false };
};
PageLog pageLogs[2];
std::vector<UINT> callbacks;
std::u16string linkText;

INT_PTR CALLBACK pageProcedure(HWND page, UINT message, WPARAM, LPARAM lParam)
{
  static PageLog* creating = nullptr;
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    creating = &pageLogs[record->lParam];
    SetWindowLongPtrW(page, DWLP_USER, LONG_PTR(creating));
    ++creating->created;
    return TRUE;
  }
  auto* log = reinterpret_cast<PageLog*>(GetWindowLongPtrW(page, DWLP_USER));
  if (message == WM_NOTIFY && log) {
    UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    log->notices.push_back(code);
    if (code == PSN_KILLACTIVE && log->refuse) {
      SetWindowLongPtrW(page, DWL_MSGRESULT, TRUE);
      return TRUE;
    }
  }
  return FALSE;
}

int CALLBACK sheetCallback(HWND, UINT message, LPARAM lParam)
{
  callbacks.push_back(message);
  if (message == PSCB_GETLINKTEXT)
    std::copy(linkText.begin(), linkText.end() + 1, reinterpret_cast<WCHAR*>(lParam));
  return 0;
}

DialogItem item(const WCHAR* className, const WCHAR* text, DWORD style, short y, WORD id)
{
  DialogItem made;
  made.style = WS_CHILD | WS_VISIBLE | style;
  made.x = 8;
  made.y = y;
  made.cx = 80;
  made.cy = 12;
  made.id = id;
  made.class_name.text = className;
  made.title.text = text;
  return made;
}

// The first page: a group of two automatic radio buttons, then a box.
std::vector<uint8_t> pageTemplate(const std::u16string& caption, bool withControls)
{
  DialogTemplate page;
  page.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  page.cx = 130;
  page.cy = 130;
  page.title = caption;
  page.has_font = true;
  page.point_size = 8;
  page.font_face = u"System";
  if (withControls) {
    page.items.push_back(item(u"Button", u"One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 11));
    page.items.push_back(item(u"Button", u"Two", BS_AUTORADIOBUTTON, 24, 12));
    page.items.push_back(item(u"Button", u"Box", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 40, 13));
  }
  return user::write_dialog_template(page);
}

class PropertySheet : public testing::Test {
protected:
  void SetUp() override
  {
    testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
    for (PageLog& log : pageLogs)
      log = {};
    callbacks.clear();
    linkText = u"";
    m_templates[0] = pageTemplate(u"First", true);
    m_templates[1] = pageTemplate(u"Second", false);
    for (int i = 0; i < 2; ++i) {
      m_pages[i].dwSize = sizeof(PROPSHEETPAGEW);
      m_pages[i].dwFlags = PSP_DLGINDIRECT;
      m_pages[i].pszTemplate = reinterpret_cast<LPCWSTR>(m_templates[i].data());
      m_pages[i].pfnDlgProc = pageProcedure;
      m_pages[i].lParam = i;
    }
    m_header.dwSize = sizeof(PROPSHEETHEADERW);
    m_header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE;
    m_header.pszCaption = u"Options";
    m_header.nPages = 2;
    m_header.ppsp = m_pages;
    m_header.pfnCallback = sheetCallback;
  }

  static HWND sheet() { return GetActiveWindow(); }
  static HWND tabs() { return GetDlgItem(sheet(), 0x3020); }

  // A tap on a tab, in screen coordinates.
  static void tapTab(testenv::ScriptedInput& input, int index)
  {
    input.add([&input, index] {
      RECT tab {}, strip {};
      SendMessageW(tabs(), TCM_GETITEMRECT, index, LPARAM(&tab));
      GetWindowRect(tabs(), &strip);
      POINT at { strip.left + tab.left + 4, strip.top + (tab.top + tab.bottom) / 2 };
      user::inject_stylus(user::StylusAction::Down, at.x, at.y);
      user::inject_stylus(user::StylusAction::Up, at.x, at.y);
    });
  }

  std::vector<uint8_t> m_templates[2];
  PROPSHEETPAGEW m_pages[2] {};
  PROPSHEETHEADERW m_header {};
};

TEST_F(PropertySheet, RecordsThatAreNotThisPlatformsAreRefused)
{
  struct Case {
    const char* what;
    void (*spoil)(PROPSHEETHEADERW&, PROPSHEETPAGEW*);
  };
  const Case cases[] = {
    { "header size", [](PROPSHEETHEADERW& h, PROPSHEETPAGEW*) { h.dwSize = 40; } },
    { "a page's size", [](PROPSHEETHEADERW&, PROPSHEETPAGEW* p) { p[1].dwSize = 40; } },
    { "no page", [](PROPSHEETHEADERW& h, PROPSHEETPAGEW*) { h.nPages = 0; } },
    { "page handles", [](PROPSHEETHEADERW& h, PROPSHEETPAGEW*) { h.dwFlags &= ~DWORD(PSH_PROPSHEETPAGE); } },
    { "a missing template", [](PROPSHEETHEADERW&, PROPSHEETPAGEW* p) {
        p[1].dwFlags = 0;
        p[1].pszTemplate = MAKEINTRESOURCEW(999);
      } },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SetUp();
    test.spoil(m_header, m_pages);
    EXPECT_EQ(PropertySheetW(&m_header), -1);
    EXPECT_TRUE(callbacks.empty());
    EXPECT_EQ(pageLogs[0].created, 0);
  }
  EXPECT_EQ(PropertySheetW(nullptr), -1);
}

// Pages are made when first shown; leaving one asks it first; a page that
// refuses stays, also on OK; OK closes the sheet with 1 and applies every
// page that was made.
TEST_F(PropertySheet, PagesAreAskedBeforeTheyAreLeft)
{
  testenv::ScriptedInput input([] { PostMessageW(sheet(), WM_COMMAND, IDCANCEL, 0); });
  std::vector<std::u16string> labels;
  input.add([&] {
    EXPECT_EQ(pageLogs[0].created, 1);
    EXPECT_EQ(pageLogs[1].created, 0);
    for (int i = 0; i < 2; ++i) {
      WCHAR text[32] {};
      TCITEMW tab {};
      tab.mask = TCIF_TEXT;
      tab.pszText = text;
      tab.cchTextMax = 32;
      SendMessageW(tabs(), TCM_GETITEMW, i, LPARAM(&tab));
      labels.push_back(text);
    }
  });
  tapTab(input, 1);
  input.add([&] {
    EXPECT_EQ(pageLogs[1].created, 1);
    EXPECT_EQ(SendMessageW(tabs(), TCM_GETCURSEL, 0, 0), 1);
    pageLogs[1].refuse = true;
  });
  tapTab(input, 0);
  input.add([&] {
    EXPECT_EQ(SendMessageW(tabs(), TCM_GETCURSEL, 0, 0), 1); // refused: the tab stays
    PostMessageW(sheet(), WM_COMMAND, IDOK, 0);
  });
  input.add([&] {
    EXPECT_TRUE(IsWindowVisible(sheet())); // refused: the sheet stays
    pageLogs[1].refuse = false;
    PostMessageW(sheet(), WM_COMMAND, IDOK, 0);
  });
  testenv::InputScope scope(input);
  m_pages[1].dwFlags |= PSP_USETITLE;
  m_pages[1].pszTitle = u"Titled";
  EXPECT_EQ(PropertySheetW(&m_header), 1);
  EXPECT_EQ(input.left(), 0u);
  EXPECT_EQ(labels, (std::vector<std::u16string> { u"First", u"Titled" }));
  EXPECT_EQ(pageLogs[0].notices, (std::vector<UINT> { PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY }));
  EXPECT_EQ(pageLogs[1].notices,
      (std::vector<UINT> { PSN_SETACTIVE, PSN_KILLACTIVE, PSN_KILLACTIVE, PSN_KILLACTIVE, PSN_APPLY }));
  EXPECT_EQ(pageLogs[0].created, 1);
  EXPECT_EQ(callbacks, (std::vector<UINT> { PSCB_GETVERSION, PSCB_GETLINKTEXT, PSCB_INITIALIZED }));
}

// Closing the sheet otherwise than by OK leaves the pages unread: no
// PSN_KILLACTIVE, PSN_RESET to each page made, and 0.
TEST_F(PropertySheet, ACloseIsACancel)
{
  testenv::ScriptedInput input([] { PostMessageW(sheet(), WM_COMMAND, IDOK, 0); });
  input.add([] { PostMessageW(sheet(), WM_CLOSE, 0, 0); });
  testenv::InputScope scope(input);
  EXPECT_EQ(PropertySheetW(&m_header), 0);
  EXPECT_EQ(input.left(), 0u);
  EXPECT_EQ(pageLogs[0].notices, (std::vector<UINT> { PSN_SETACTIVE, PSN_RESET }));
  EXPECT_EQ(pageLogs[1].created, 0);
}

// The sheet lies below the task bar with the caption's OK button; its tabs
// go to the bottom of what the screen shows with TCS_BOTTOM and the next
// placement; the page's own keys move within its groups.
TEST_F(PropertySheet, LayoutAndThePagesKeys)
{
  RECT sheetRect {}, strip {};
  HWND radioTwo = nullptr;
  LRESULT checkedByArrow = 0;
  testenv::ScriptedInput input([] { PostMessageW(sheet(), WM_COMMAND, IDCANCEL, 0); });
  input.add([&] {
    HWND tabControl = tabs();
    SetWindowLongW(tabControl, GWL_STYLE, GetWindowLongW(tabControl, GWL_STYLE) | TCS_BOTTOM);
    MoveWindow(sheet(), 0, 26, 240, 320, TRUE);
    GetWindowRect(sheet(), &sheetRect);
    GetWindowRect(tabControl, &strip);
  });
  input.key(VK_DOWN); // from "One", which has the focus, to "Two"
  input.add([&] {
    radioTwo = GetFocus();
    checkedByArrow = SendMessageW(radioTwo, BM_GETCHECK, 0, 0);
  });
  input.tap(223, 13); // the caption's OK
  testenv::InputScope scope(input);
  EXPECT_EQ(PropertySheetW(&m_header), 1);
  EXPECT_EQ(input.left(), 0u);
  EXPECT_EQ(sheetRect.top, 26);
  EXPECT_EQ(strip.bottom, 320);
  EXPECT_EQ(checkedByArrow, BST_CHECKED);
}

// The link sentence: "here" opens the document in the help viewer.
TEST(SheetLink, TheSentencesParts)
{
  struct Case {
    std::u16string sentence, before, link, after, target;
  };
  const Case cases[] = {
    { u"Help file available <file:\\Windows\\Vitrelo.htm{here}>.", u"Help file available ", u"here", u".",
        u"\\Windows\\Vitrelo.htm" },
    { u"<file:a.htm{all}>", u"", u"all", u"", u"a.htm" },
    { u"plain text", u"plain text", u"", u"", u"" },
    { u"broken <file:a.htm{x>", u"broken <file:a.htm{x>", u"", u"", u"" },
    { u"empty <file:a.htm{}>", u"empty <file:a.htm{}>", u"", u"", u"" },
    { u"other <http:a{x}>", u"other <http:a{x}>", u"", u"", u"" },
  };
  for (const Case& c : cases) {
    shell::LinkSentence parts = shell::parse_link_sentence(c.sentence);
    EXPECT_EQ(parts.before, c.before);
    EXPECT_EQ(parts.link, c.link);
    EXPECT_EQ(parts.after, c.after);
    EXPECT_EQ(parts.target, c.target);
  }
}

class RecordingLog final : public device::EventLog {
public:
  void program_started(std::u16string_view path, std::u16string_view commandLine) override
  {
    started.push_back(std::u16string(path) + u" " + std::u16string(commandLine));
  }
  void note(std::string_view) override { }
  std::vector<std::u16string> started;
};

TEST_F(PropertySheet, TheLinkStartsTheHelpViewer)
{
  linkText = u"Help file available <file:\\Windows\\Vitrelo.htm{here}>.";
  RecordingLog log;
  device::set_event_log(&log);
  testenv::ScriptedInput input([] { PostMessageW(sheet(), WM_COMMAND, IDCANCEL, 0); });
  for (int part : { 0, 1 }) {
    input.add([part] {
      HWND link = nullptr;
      for (HWND child = GetWindow(sheet(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (SendMessageW(child, WM_GETDLGCODE, 0, 0) == DLGC_STATIC)
          link = child;
      RECT rect {};
      GetWindowRect(link, &rect);
      // The sentence's first word, then "here" after "Help file available ".
      HDC dc = GetDC(link);
      SelectObject(dc, HFONT(SendMessageW(sheet(), WM_GETFONT, 0, 0)));
      SIZE before {};
      GetTextExtentPoint32W(dc, u"Help file available ", 20, &before);
      ReleaseDC(link, dc);
      int x = rect.left + 4 + (part ? before.cx + 5 : 5);
      user::inject_stylus(user::StylusAction::Down, x, (rect.top + rect.bottom) / 2);
      user::inject_stylus(user::StylusAction::Up, x, (rect.top + rect.bottom) / 2);
    });
  }
  // The viewer's window over the sheet, closed by its OK.
  bool viewerShown = false;
  input.add([&viewerShown] {
    viewerShown = shell::help_window() != nullptr;
    PostMessageW(shell::help_window(), WM_COMMAND, IDOK, 0);
  });
  input.add([] { PostMessageW(sheet(), WM_COMMAND, IDOK, 0); });
  testenv::InputScope scope(input);
  EXPECT_EQ(PropertySheetW(&m_header), 1);
  device::set_event_log(nullptr);
  EXPECT_TRUE(viewerShown);
  EXPECT_EQ(shell::help_window(), nullptr);
  EXPECT_EQ(log.started, (std::vector<std::u16string> { u"\\Windows\\PegHelp.exe file:Vitrelo.htm" }));
}

}

namespace {

// The sheet's keys: Tab and Shift+Tab run through the tab row and the
// page's controls; on the tab row Left and Right change pages and keep the
// focus there; Ctrl+Tab and Ctrl+Shift+Tab change pages (wrapping) unless
// the page refuses to be left; Enter is OK.
TEST_F(PropertySheet, TheSheetsKeys)
{
  constexpr int TABS = -1;
  struct Step {
    const char* name;
    std::vector<UINT> held; // modifiers held down for the key
    UINT key;
    int page;
    int focus; // a control's identifier, or TABS
  };
  const Step steps[] = {
    { "Tab to the box", {}, VK_TAB, 0, 13 },
    { "Tab to the tab row", {}, VK_TAB, 0, TABS },
    { "Tab wraps to the page's first", {}, VK_TAB, 0, 11 },
    { "Shift+Tab back to the tab row", { VK_SHIFT }, VK_TAB, 0, TABS },
    { "Right on the tab row", {}, VK_RIGHT, 1, TABS },
    { "Left on the tab row", {}, VK_LEFT, 0, TABS },
    { "Ctrl+Tab", { VK_CONTROL }, VK_TAB, 1, TABS },
    { "Ctrl+Tab wraps", { VK_CONTROL }, VK_TAB, 0, TABS },
    { "Ctrl+Shift+Tab wraps back", { VK_CONTROL, VK_SHIFT }, VK_TAB, 1, TABS },
    { "Ctrl+Tab refused by the page", { VK_CONTROL }, VK_TAB, 1, TABS },
  };
  std::vector<std::pair<int, int>> seen; // (page, focus) after each step
  testenv::ScriptedInput input([] { PostMessageW(sheet(), WM_COMMAND, IDCANCEL, 0); });
  for (const Step& step : steps) {
    input.add([&step] {
      if (std::string(step.name) == "Ctrl+Tab refused by the page")
        pageLogs[1].refuse = true;
      for (UINT held : step.held)
        user::inject_key(held, true);
      user::inject_key(step.key, true);
      user::inject_key(step.key, false);
      for (UINT held : step.held)
        user::inject_key(held, false);
    });
    input.add([&seen] {
      HWND focus = GetFocus();
      int page = int(SendMessageW(tabs(), TCM_GETCURSEL, 0, 0));
      seen.push_back({ page, focus == tabs() ? TABS : GetDlgCtrlID(focus) });
      pageLogs[1].refuse = false;
      PostMessageW(sheet(), WM_NULL, 0, 0); // wakes the loop for the next step
    });
  }
  input.key(VK_RETURN);
  testenv::InputScope scope(input);
  EXPECT_EQ(PropertySheetW(&m_header), 1);
  EXPECT_EQ(input.left(), 0u);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(seen[i], std::make_pair(steps[i].page, steps[i].focus));
  }
  EXPECT_EQ(pageLogs[0].notices.back(), UINT(PSN_APPLY));
  EXPECT_EQ(pageLogs[1].notices.back(), UINT(PSN_APPLY));
}

}
