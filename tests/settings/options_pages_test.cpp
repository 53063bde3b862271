// The Lens and the Control page, each made from its template as a dialog of
// its own and left as the sheet leaves it (PSN_KILLACTIVE): what the
// controls show for the stored settings and what leaving the page stores.
#include "app/app_state.h"
#include "lens/lens_state.h"
#include "platform/shell/button_keys.h"
#include "platform/user/input.h"
#include "res/resource.h"
#include "settings/control_page.h"
#include "settings/lens_page.h"
#include "settings/settings.h"
#include "tests/support/program_env.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// The field order matters twice: set() hands the fields on to LensSettings by position, and the
// rows of the case tables are written in it.
struct Record {
  int32_t lensWidth, lensHeight, zoom, border, tapAndHold, docking, button;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r)
{
  return out << "{" << r.lensWidth << ", " << r.lensHeight << ", " << r.zoom << ", " << r.border << ", "
             << r.tapAndHold << ", " << r.docking << ", " << r.button << "}";
}

// Half of the 240 x 320 screen, zoom 2, border on. Docking 9 stands for no docking: the page opens
// with the box unchecked and no radio button highlighted.
const Record DEFAULTS { 120, 160, 2, 1, 0, 9, 0 };

// Opens pages against a started program and compares what they leave in the registry. set() fills
// only the settings in memory, and stored() reads only the registry, so a match proves that
// leaving the page saved the values.
class OptionsPages : public testenv::ProgramTest {
protected:
  OptionsPages() { starts = testenv::ProgramStart::Settings; }
  void TearDown() override
  {
    // The windows go first, while the program's environment that they were made in still stands.
    for (HWND page : m_pages)
      DestroyWindow(page);
    ProgramTest::TearDown();
  }

  HWND openPage(int id, DLGPROC procedure)
  {
    HRSRC found = FindResourceW(AppState.instance, MAKEINTRESOURCEW(id), RT_DIALOG);
    HWND page = CreateDialogIndirectParamW(AppState.instance,
        static_cast<LPCDLGTEMPLATEW>(LoadResource(AppState.instance, found)), NULL, procedure, 0);
    // Kept here so that TearDown() destroys the page even when an ASSERT ends the test early.
    m_pages.push_back(page);
    return page;
  }

  // PSN_KILLACTIVE as the sheet sends it; the page's answer.
  static LRESULT leave(HWND page)
  {
    // The page reads only the notification code in the header. FALSE as the answer lets the sheet
    // leave the page, TRUE would hold it there.
    PSHNOTIFY notice { { NULL, 0, PSN_KILLACTIVE }, 0 };
    return SendMessageW(page, WM_NOTIFY, 0, LPARAM(&notice));
  }

  // Reads the seven values back with the program's own reader. A value that is missing or cannot
  // be read becomes INT_MIN, which no case expects to find stored, so it shows up as a mismatch
  // instead of passing for 0.
  static Record stored()
  {
    Record record {};
    int32_t* fields[] = { &record.lensWidth, &record.lensHeight, &record.zoom, &record.border, &record.tapAndHold,
      &record.docking, &record.button };
    // Runs parallel to the fields above: entry i is read into fields[i], so both lists must change
    // together. "Weight" is the value that holds the zoom.
    const LPCWSTR names[] = { u"Horizontal", u"Vertical", u"Weight", u"Border", u"TapNHold", u"Docking", u"Button" };
    HKEY key = NULL;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, SETTINGS_KEY_PATH, 0, 0, &key);
    for (int i = 0; i < 7; ++i)
      if (!ReadSettingValue(key, names[i], fields[i]))
        *fields[i] = INT_MIN;
    RegCloseKey(key);
    return record;
  }

  static void set(const Record& r)
  {
    // Must run before openPage(), since the page fills its controls from LensSettings when it is
    // made.
    LensSettings = { r.lensWidth, r.lensHeight, r.zoom, r.border, r.tapAndHold, r.docking, r.button };
  }

  std::vector<HWND> m_pages;
};

// Passes 0 as lParam, so messages that need a buffer or a position there call SendDlgItemMessageW
// directly.
LRESULT item(HWND page, int id, UINT message, WPARAM wParam = 0) { return SendDlgItemMessageW(page, id, message, wParam, 0); }
// BM_CLICK acts like a press by the user: the button notifies the page, whose handler then runs.
// Setting the check state by message would skip that handler.
void click(HWND page, int id) { SendDlgItemMessageW(page, id, BM_CLICK, 0, 0); }

// Gives the index of the highlighted radio button, -1 for none and -2 for more than one, so two at
// once can never match an expected index. It tests the highlight (BST_PUSHED), not the check mark,
// and relies on the four control ids being consecutive.
int radioHighlighted(HWND page)
{
  int found = -1;
  for (int i = 0; i < 4; ++i)
    if (item(page, IDC_DOCK_TOP_BOTTOM + i, BM_GETSTATE) & BST_PUSHED)
      found = found == -1 ? i : -2;
  return found;
}

// The Lens page's edge cases: what the page shows, then what leaving it
// stores.
TEST_F(OptionsPages, TheLensPageShowsAndStoresTheSettings)
{
  struct Case {
    const char* what;
    Record before;
    std::function<void(HWND)> user; // what the user does on the page
    // The slider positions are read after the user's actions, while docked and highlighted are
    // compared before them. "Restore Defaults" therefore starts from 30 x 40 but expects 50 and
    // 50.
    int widthSlider, heightSlider;
    bool docked;
    int highlighted; // radio button highlighted when the page opens, -1 none
    Record after;
  };
  // Sizes pass through the slider's whole percentages, so some change merely by leaving the page:
  // 121 of 240 is position 50, and 50 % of 240 is stored as 120. The height slider runs the other
  // way, with 320 at position 0 and 0 at position 100. Sizes outside the screen end at its edges,
  // so INT_MAX wide becomes 240 and -5 becomes 0.
  const Case cases[] = {
    { "the defaults", DEFAULTS, nullptr, 50, 50, false, -1, DEFAULTS },
    { "121 wide", { 121, 160, 2, 1, 0, 9, 0 }, nullptr, 50, 50, false, -1, DEFAULTS },
    { "full height", { 120, 320, 2, 1, 0, 9, 0 }, nullptr, 50, 0, false, -1, { 120, 320, 2, 1, 0, 9, 0 } },
    { "no height", { 120, 0, 2, 1, 0, 9, 0 }, nullptr, 50, 100, false, -1, { 120, 0, 2, 1, 0, 9, 0 } },
    { "docking 2 from the registry", { 120, 160, 2, 1, 0, 2, 0 }, nullptr, 50, 50, true, 2,
        { 120, 160, 2, 1, 0, 2, 0 } },
    { "the box checked, no radio chosen", DEFAULTS, [](HWND p) { click(p, IDC_DOCKING); }, 50, 50, false, -1,
        DEFAULTS },
    { "Left / Right then Top / Bottom", DEFAULTS,
        [](HWND p) {
          // The page opens undocked with its radio buttons disabled, so the box has to be checked
          // first. The last radio clicked decides: 0 is stored, not 1.
          click(p, IDC_DOCKING);
          click(p, IDC_DOCK_LEFT_RIGHT);
          click(p, IDC_DOCK_TOP_BOTTOM);
        },
        50, 50, false, -1, { 120, 160, 2, 1, 0, 0, 0 } },
    { "the box cleared and checked again after a click", { 120, 160, 2, 1, 0, 0, 0 },
        [](HWND p) {
          // Docking 0 opens with the box checked, so the radio buttons can be clicked at once.
          click(p, IDC_DOCK_LEFT_RIGHT);
          click(p, IDC_DOCKING);
          click(p, IDC_DOCKING);
          // Clearing the box drops the highlight and checking it again does not bring it back, yet
          // the earlier choice survives: 1 is stored.
          EXPECT_EQ(radioHighlighted(p), -1);
        },
        50, 50, true, 0, { 120, 160, 2, 1, 0, 1, 0 } },
    { "the box cleared and checked again, nothing chosen", { 120, 160, 2, 1, 0, 2, 0 },
        [](HWND p) {
          // Without a radio click the docking loaded with the page, 2, has to survive the box
          // going off and on.
          click(p, IDC_DOCKING);
          click(p, IDC_DOCKING);
        },
        50, 50, true, 2, { 120, 160, 2, 1, 0, 2, 0 } },
    { "Restore Defaults", { 30, 40, 4, 0, 1, 1, 3 }, [](HWND p) { click(p, IDC_RESTORE_DEFAULTS); }, 50, 50, true,
        1, DEFAULTS },
    { "a zoom of 7 stores 5", { 120, 160, 7, 1, 0, 9, 0 }, nullptr, 50, 50, false, -1, { 120, 160, 5, 1, 0, 9, 0 } },
    { "a zoom of 0 stores 1", { 120, 160, 0, 1, 0, 9, 0 }, nullptr, 50, 50, false, -1, { 120, 160, 1, 1, 0, 9, 0 } },
    { "a zoom of INT_MIN stores 1", { 120, 160, INT_MIN, 1, 0, 9, 0 }, nullptr, 50, 50, false, -1,
        { 120, 160, 1, 1, 0, 9, 0 } },
    { "sizes beyond the screen", { INT_MAX, INT_MIN, 2, 1, 0, 9, 0 }, nullptr, 100, 100, false, -1,
        { 240, 0, 2, 1, 0, 9, 0 } },
    { "negative width, height past the screen", { -5, INT_MAX, 2, 1, 0, 9, 0 }, nullptr, 0, 0, false, -1,
        { 0, 320, 2, 1, 0, 9, 0 } },
  };
  // All cases share one started program, so each leave() must overwrite what the case before it
  // stored.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    set(test.before);
    HWND page = openPage(IDD_LENS_PAGE, LensPageProc);
    ASSERT_TRUE(page);
    // The opening state is compared before the user's actions, which may change the box and the
    // highlight.
    EXPECT_EQ(item(page, IDC_DOCKING, BM_GETCHECK), test.docked ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(radioHighlighted(page), test.highlighted);
    // The radio buttons are enabled exactly when the box is checked.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, IDC_DOCK_TOP_BOTTOM + i)), test.docked ? TRUE : FALSE);
    if (test.user)
      test.user(page);
    EXPECT_EQ(item(page, IDC_WIDTH_SLIDER, TBM_GETPOS), test.widthSlider);
    EXPECT_EQ(item(page, IDC_HEIGHT_SLIDER, TBM_GETPOS), test.heightSlider);
    EXPECT_EQ(leave(page), FALSE);
    EXPECT_EQ(stored(), test.after);
  }
}

// The zoom list holds 1 to 5 and selects the stored zoom; the sliders run
// from 0 to 100.
TEST_F(OptionsPages, TheLensPagesListAndSliders)
{
  set({ 120, 160, 3, 0, 0, 9, 0 });
  HWND page = openPage(IDD_LENS_PAGE, LensPageProc);
  ASSERT_EQ(item(page, IDC_ZOOM_LIST, CB_GETCOUNT), 5);
  for (int i = 0; i < 5; ++i) {
    WCHAR text[8] {};
    SendDlgItemMessageW(page, IDC_ZOOM_LIST, CB_GETLBTEXT, i, LPARAM(text));
    EXPECT_EQ(std::u16string(text), std::u16string(1, char16_t(u'1' + i)));
  }
  // Entry i shows zoom i + 1, so the stored zoom of 3 is selected at index 2.
  EXPECT_EQ(item(page, IDC_ZOOM_LIST, CB_GETCURSEL), 2);
  EXPECT_EQ(item(page, IDC_BORDER, BM_GETCHECK), BST_UNCHECKED);
  for (int id : { IDC_WIDTH_SLIDER, IDC_HEIGHT_SLIDER }) {
    EXPECT_EQ(item(page, id, TBM_GETRANGEMIN), 0);
    EXPECT_EQ(item(page, id, TBM_GETRANGEMAX), 100);
  }
  // Position 25 is 25 % of 240, or 60. The height counts down from the top, so position 75 leaves
  // 25 % of 320, or 80.
  SendDlgItemMessageW(page, IDC_WIDTH_SLIDER, TBM_SETPOS, TRUE, 25);
  SendDlgItemMessageW(page, IDC_HEIGHT_SLIDER, TBM_SETPOS, TRUE, 75);
  // Index 4 is zoom 5. CB_SETCURSEL sends the page no selection notice, so the new zoom is stored
  // only if the page asks the list when it is left.
  SendDlgItemMessageW(page, IDC_ZOOM_LIST, CB_SETCURSEL, 4, 0);
  click(page, IDC_BORDER);
  leave(page);
  // The parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(stored(), (Record { 60, 80, 5, 1, 0, 9, 0 }));
}

// Meant for a list that has a selection; the caller tests for CB_ERR itself when none is expected.
std::u16string selectedName(HWND page)
{
  WCHAR text[64] {};
  LRESULT position = item(page, IDC_BUTTON_LIST, CB_GETCURSEL);
  SendDlgItemMessageW(page, IDC_BUTTON_LIST, CB_GETLBTEXT, WPARAM(position), LPARAM(text));
  return text;
}

// The size counts the terminator, in bytes: "Zeta" is stored as (4 + 1) x 2 = 10. The page must be
// opened afterwards to show the name.
void setName(int button, const std::u16string& name)
{
  HKEY key = NULL;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, BUTTON_KEY_PATHS[button], 0, 0, &key);
  RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()), DWORD((name.size() + 1) * 2));
  RegCloseKey(key);
}

// Only the name goes, the key stays. The list then leaves this button out, which gives 4 entries
// instead of 5.
void deleteName(int button)
{
  HKEY key = NULL;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, BUTTON_KEY_PATHS[button], 0, 0, &key);
  RegDeleteValueW(key, u"Name");
  RegCloseKey(key);
}

// Sorted names and missing names: each entry stands for its own button, so
// the page selects and stores button numbers, not list positions.
TEST_F(OptionsPages, TheButtonListStandsForButtonNumbers)
{
  struct Case {
    const char* what;
    // Changes the button names before the page opens, because the list is filled at that point.
    std::function<void()> keys;
    int32_t button;
    int entries;
    std::u16string selected; // empty: no selection
    int choose;              // the button chosen by the user, -1 none
    int32_t stored;
  };
  // With "Zeta" on button 0 and "alpha" on button 1, button 0 stands last and button 1 first, so a
  // stored position would be wrong for both. With button 1 unnamed, button 4 stands at position 3.
  // A button that has no entry selects nothing, and leaving the page then stores -1, even where 3
  // was set before.
  const Case cases[] = {
    { "the device's names", nullptr, 3, 5, u"Button 4", -1, 3 },
    { "names out of order", [] { setName(0, u"Zeta"); setName(1, u"alpha"); }, 0, 5, u"Zeta", 1, 1 },
    { "a key without a name", [] { deleteName(1); }, 2, 4, u"Button 3", 4, 4 },
    { "no button yet (-1)", nullptr, -1, 5, u"", -1, -1 },
    { "a button beyond the last", nullptr, 5, 5, u"", -1, -1 },
    { "the chosen button has no name", [] { deleteName(3); }, 3, 4, u"", -1, -1 },
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Names changed by one case must not reach the next, so each begins with a new setup.
    SetUp();
    if (test.keys)
      test.keys();
    LensSettings.button = test.button;
    // Starts checked, so that the single click below must store 0.
    LensSettings.tapAndHold = 1;
    HWND page = openPage(IDD_CONTROL_PAGE, ControlPageProc);
    HWND list = GetDlgItem(page, IDC_BUTTON_LIST);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), test.entries);
    EXPECT_EQ(item(page, IDC_TAP_AND_HOLD, BM_GETCHECK), BST_CHECKED);
    if (test.selected.empty()) {
      EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);
    } else {
      EXPECT_EQ(selectedName(page), test.selected);
    }
    if (test.choose >= 0) {
      // Finds the entry by the button number in its item data, since sorting and missing names
      // shift the positions.
      for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
        if (SendMessageW(list, CB_GETITEMDATA, i, 0) == test.choose)
          SendMessageW(list, CB_SETCURSEL, i, 0);
    }
    click(page, IDC_TAP_AND_HOLD);
    EXPECT_EQ(leave(page), FALSE);
    EXPECT_EQ(stored().button, test.stored);
    EXPECT_EQ(stored().tapAndHold, 0);
    TearDown();
  }
}

// Names sort without regard to case, as the list sorts them.
TEST_F(OptionsPages, TheButtonListIsSortedByName)
{
  setName(0, u"phone");
  setName(1, u"Calendar");
  setName(2, u"contacts");
  setName(3, u"Alarm");
  // The fifth button would otherwise add its own name to the four under test.
  deleteName(4);
  HWND page = openPage(IDD_CONTROL_PAGE, ControlPageProc);
  std::vector<std::u16string> names;
  std::vector<LRESULT> buttons;
  for (int i = 0; i < item(page, IDC_BUTTON_LIST, CB_GETCOUNT); ++i) {
    WCHAR text[64] {};
    SendDlgItemMessageW(page, IDC_BUTTON_LIST, CB_GETLBTEXT, i, LPARAM(text));
    names.push_back(text);
    buttons.push_back(item(page, IDC_BUTTON_LIST, CB_GETITEMDATA, i));
  }
  EXPECT_EQ(names, (std::vector<std::u16string> { u"Alarm", u"Calendar", u"contacts", u"phone" }));
  // The button numbers must move with their names: "Alarm" comes first and carries 3.
  EXPECT_EQ(buttons, (std::vector<LRESULT> { 3, 1, 2, 0 }));
}

// The slider scale, formed in 64 bits and kept within 0 to 100.
TEST(SliderScale, PositionsAndSizes)
{
  struct Case {
    int32_t size, screen, widthPosition, heightPosition;
  };
  // The two positions add up to 100 in each case. For 121 of 240 the width gives 50.4, cut to 50,
  // and the height is 100 - 50; scaling the remaining 119 by itself would give 49. INT_MAX x 100
  // overflows 32 bits, hence the 64-bit product. A screen of 0 counts as position 0 for the width
  // instead of dividing by zero.
  const Case cases[] = {
    { 120, 240, 50, 50 }, { 121, 240, 50, 50 }, { 240, 240, 100, 0 }, { 0, 240, 0, 100 },
    { INT_MAX, 240, 100, 0 }, { INT_MIN, 240, 0, 100 }, { 100, 0, 0, 100 }, { 50000, 100000, 50, 50 },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WidthSliderPosition(c.size, c.screen), c.widthPosition) << c.size << " of " << c.screen;
    EXPECT_EQ(HeightSliderPosition(c.size, c.screen), c.heightPosition) << c.size << " of " << c.screen;
  }
  // 50 % of 241 is 120.5 and is cut to 120.
  EXPECT_EQ(WidthFromSlider(50, 241), 120);
  EXPECT_EQ(HeightFromSlider(0, 320), 320);
  EXPECT_EQ(WidthFromSlider(100, INT_MAX), INT_MAX);
  // A position below 0 counts as 0, which is full height; one above 100 counts as 100, as in the
  // next line.
  EXPECT_EQ(HeightFromSlider(-7, 320), 320);
  EXPECT_EQ(WidthFromSlider(1000, 240), 240);
}

}
