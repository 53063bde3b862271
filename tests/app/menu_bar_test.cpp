// The program's menu bar: its buttons, tooltips and Tools menu, used with
// the stylus and keys as on the device, reporting to a window that records
// what reaches it.
#include "app/app_state.h"
#include "app/menu_bar.h"
#include "platform/controls/menu_popup.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/tooltip.h"
#include "tests/support/program_env.h"
#include "tests/support/scripted_input.h"
#include "tests/support/stylus_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Received {
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  std::vector<UINT> stylus;
};

Received& received()
{
  static Received record;
  return record;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_COMMAND)
    received().commands.push_back({ wParam, lParam });
  if (message >= WM_MOUSEMOVE && message <= WM_LBUTTONUP)
    received().stylus.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

class MenuBar : public testing::Test {
protected:
  void SetUp() override
  {
    testenv::freshDevice();
    received() = {};
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = u"Recorder";
    RegisterClassW(&windowClass);
    owner = CreateWindowExW(0, u"Recorder", u"owner", WS_VISIBLE, 0, 0, 240, 320, NULL, NULL, NULL, NULL);
    AppState.instance = testenv::programInstance();
    bar = CreateMenuBar(owner);
    ASSERT_NE(bar, HWND(NULL));
    testenv::pumpMessages();
  }

  // The centre of button `index` on the screen.
  POINT centre(int index)
  {
    RECT rect {};
    SendMessageW(bar, TB_GETITEMRECT, WPARAM(index), LPARAM(&rect));
    POINT point { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
    ClientToScreen(bar, &point);
    return point;
  }

  void down(POINT p)
  {
    testenv::stylusDown(p.x, p.y);
    testenv::pumpMessages();
  }
  void move(POINT p)
  {
    testenv::stylusMove(p.x, p.y);
    testenv::pumpMessages();
  }
  void up(POINT p)
  {
    testenv::stylusUp(p.x, p.y);
    testenv::pumpMessages();
  }
  void wait(UINT ms)
  {
    device::advance_time_to(device::now_ms() + ms);
    testenv::pumpMessages();
  }
  std::vector<int> commandIds() const
  {
    std::vector<int> ids;
    for (auto [wParam, lParam] : received().commands)
      ids.push_back(int(LOWORD(wParam)));
    return ids;
  }

  HWND owner {};
  HWND bar {};
};

struct ButtonCase {
  int image;
  int command;
  const char16_t* tooltip;
};

const ButtonCase BUTTONS[] = {
  { 0, 40005, u"General Setting " },
  { 1, 40009, u"Capture Full Screen" },
  { 2, 40003, u"About" },
};

// After "Tools": the three image buttons, enabled, without text, with their
// tooltips; "Tools" has none.
TEST_F(MenuBar, HasToolsThenThreeImageButtonsWithTooltips)
{
  ASSERT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 4);
  EXPECT_EQ(controls::toolbar_tooltip_text(bar, 0), std::nullopt);
  for (int i = 0; i < 3; ++i) {
    TBBUTTON button {};
    ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, WPARAM(i + 1), LPARAM(&button)));
    EXPECT_EQ(button.iBitmap, BUTTONS[i].image);
    EXPECT_EQ(button.idCommand, BUTTONS[i].command);
    EXPECT_EQ(button.fsState, TBSTATE_ENABLED);
    EXPECT_EQ(button.fsStyle, TBSTYLE_BUTTON);
    EXPECT_EQ(button.iString, -1);
    EXPECT_EQ(controls::toolbar_tooltip_text(bar, i + 1), std::u16string(BUTTONS[i].tooltip));
  }
}

// More images than the strip holds, a count that does not fit, or no
// bitmap add nothing; a fitting strip is appended after the first three.
TEST_F(MenuBar, ImagesAreAddedOnlyWhenTheStripHoldsThem)
{
  struct Case {
    WPARAM count;
    UINT_PTR bitmap;
    LRESULT first;
  };
  const Case cases[] = {
    { 4, 104, -1 }, { WPARAM(0x100000003), 104, -1 }, { 0, 104, -1 }, { 3, 999, -1 }, { 3, 104, 3 }, { 1, 104, 6 },
  };
  for (const Case& c : cases) {
    TBADDBITMAP added { testenv::programInstance(), c.bitmap };
    EXPECT_EQ(SendMessageW(bar, TB_ADDBITMAP, c.count, LPARAM(&added)), c.first) << c.count << " of " << c.bitmap;
  }
  EXPECT_EQ(CommandBar_AddBitmap(NULL, testenv::programInstance(), 104, 3, 16, 16), -1);
}

// A tap sends the button's command to the owner with the bar as lParam;
// lifting off the button sends nothing, coming back onto it before lifting
// still counts.
TEST_F(MenuBar, ButtonsSendTheirCommandOnReleaseInside)
{
  for (int i = 0; i < 3; ++i) {
    received() = {};
    POINT on = centre(i + 1);
    POINT off { on.x, on.y - 60 };
    down(on);
    TBBUTTON button {};
    SendMessageW(bar, TB_GETBUTTON, WPARAM(i + 1), LPARAM(&button));
    EXPECT_TRUE(button.fsState & TBSTATE_PRESSED);
    up(on);
    ASSERT_EQ(received().commands.size(), 1u);
    EXPECT_EQ(received().commands[0].first, WPARAM(BUTTONS[i].command));
    EXPECT_EQ(received().commands[0].second, LPARAM(bar));

    received() = {};
    down(on);
    move(off);
    SendMessageW(bar, TB_GETBUTTON, WPARAM(i + 1), LPARAM(&button));
    EXPECT_FALSE(button.fsState & TBSTATE_PRESSED) << "off the button it looks released";
    up(off);
    EXPECT_TRUE(received().commands.empty());

    down(on);
    move(off);
    move(on);
    up(on);
    EXPECT_EQ(commandIds(), std::vector<int> { BUTTONS[i].command });
    EXPECT_TRUE(received().stylus.empty()) << "the owner sees none of the bar's stylus";
  }
}

// The tooltip shows once the stylus has been held 500 ms on the button, goes
// while the stylus is off the button, comes back on it, and goes when the
// stylus lifts.
// A window that takes the capture during a press ends it: the button looks
// released, its tooltip goes, and the lift sends no command.
TEST_F(MenuBar, ACaptureTakenAwayEndsThePressAndItsTooltip)
{
  received() = {};
  POINT on = centre(1);
  down(on);
  wait(controls::TOOLTIP_DELAY_MS);
  HWND tooltip = controls::toolbar_tooltip(bar);
  ASSERT_NE(tooltip, HWND(NULL));
  SetCapture(owner);
  TBBUTTON button {};
  SendMessageW(bar, TB_GETBUTTON, 1, LPARAM(&button));
  EXPECT_FALSE(button.fsState & TBSTATE_PRESSED);
  EXPECT_FALSE(IsWindow(tooltip));
  ReleaseCapture();
  POINT client = on;
  ScreenToClient(bar, &client);
  SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  up(on);
  EXPECT_TRUE(received().commands.empty());
}

TEST_F(MenuBar, TooltipShowsWhileHeldAndGoesOnLift)
{
  for (int i = 0; i < 3; ++i) {
    POINT on = centre(i + 1);
    down(on);
    wait(controls::TOOLTIP_DELAY_MS - 1);
    EXPECT_EQ(controls::toolbar_tooltip(bar), HWND(NULL));
    wait(1);
    HWND tooltip = controls::toolbar_tooltip(bar);
    ASSERT_NE(tooltip, HWND(NULL));
    EXPECT_TRUE(IsWindowVisible(tooltip));
    EXPECT_EQ(controls::tooltip_text(tooltip), std::u16string(BUTTONS[i].tooltip));
    RECT tip {}, button {};
    GetWindowRect(tooltip, &tip);
    GetWindowRect(bar, &button);
    EXPECT_LE(tip.bottom, button.top) << "above the bar";
    EXPECT_GE(tip.left, 0);
    EXPECT_LE(tip.right, 240);
    EXPECT_EQ(GetActiveWindow(), owner) << "the tooltip takes no activation";

    move({ on.x, on.y - 60 });
    EXPECT_EQ(controls::toolbar_tooltip(bar), HWND(NULL));
    move(on);
    EXPECT_NE(controls::toolbar_tooltip(bar), HWND(NULL));
    up(on);
    EXPECT_EQ(controls::toolbar_tooltip(bar), HWND(NULL));
    EXPECT_FALSE(IsWindow(tooltip));
  }
  // A quick tap shows none.
  down(centre(1));
  wait(100);
  up(centre(1));
  wait(1000);
  EXPECT_EQ(controls::toolbar_tooltip(bar), HWND(NULL));
}

}

namespace {

// The items of the Tools menu, by position.
constexpr int CAPTURE_ITEM = 0, FIRST_SEPARATOR = 1, OPTIONS_ITEM = 2, ABOUT_ITEM = 4;

POINT itemCentre(int item)
{
  RECT rect = controls::open_popup_item_rect(item);
  return { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
}

void tapItem(int item)
{
  POINT p = itemCentre(item);
  testenv::tapAt(p.x, p.y);
}

struct MenuCase {
  const char* what;
  std::vector<std::function<void()>> steps; // each runs while the menu waits
  std::vector<int> commands;
};

// The menu opens on the touch of "Tools" and stays open when the stylus
// lifts there; then a tap on an item, or the keys, choose.
TEST_F(MenuBar, ToolsMenuChoosesByTapOrKeysAndATapOutsideSendsNothing)
{
  auto key = [](unsigned code) { return [code] { testenv::pressKey(code); }; };
  auto item = [](int index) { return [index] { tapItem(index); }; };
  const MenuCase cases[] = {
    { "tap Options", { item(OPTIONS_ITEM) }, { 40005 } },
    { "tap Full Screen Capture", { item(CAPTURE_ITEM) }, { 40009 } },
    { "tap a separator, then About", { item(FIRST_SEPARATOR), item(ABOUT_ITEM) }, { 40003 } },
    { "tap outside", { [] { testenv::tapAt(200, 100); } }, {} },
    { "down, down, Enter", { key(VK_DOWN), key(VK_DOWN), key(VK_RETURN) }, { 40005 } },
    { "up from none is the last item", { key(VK_UP), key(VK_RETURN) }, { 40003 } },
    { "down wraps past the last item", { key(VK_UP), key(VK_DOWN), key(VK_RETURN) }, { 40009 } },
    { "Enter with nothing highlighted, then Escape", { key(VK_RETURN), key(VK_ESCAPE) }, {} },
    { "drag onto About and lift",
        { [] {
          POINT p = itemCentre(ABOUT_ITEM);
          testenv::stylusDown(p.x, p.y - 40);
          testenv::stylusMove(p.x, p.y);
          testenv::stylusUp(p.x, p.y);
        } },
        { 40003 } },
  };
  for (const MenuCase& c : cases) {
    received() = {};
    POINT tools = centre(0);
    bool opened = false;
    testenv::ScriptedInput input;
    testenv::InputScope scope(input);
    input.add([&] {
      testenv::stylusUp(tools.x, tools.y); // the lift that follows the touch
    });
    input.add([&] { opened = controls::open_popup_menu() != NULL; });
    for (const auto& step : c.steps)
      input.add(step);
    down(tools);
    testenv::pumpMessages();
    EXPECT_TRUE(opened) << c.what;
    EXPECT_TRUE(input.left() == 0) << c.what;
    EXPECT_EQ(controls::open_popup_menu(), HWND(NULL)) << c.what;
    EXPECT_EQ(commandIds(), c.commands) << c.what;
    EXPECT_TRUE(received().stylus.empty()) << c.what << ": the owner saw the menu's stylus";
  }
}

// The menu lies just above the bar, at the left of "Tools", over the owner.
TEST_F(MenuBar, ToolsMenuOpensAboveTheBar)
{
  RECT menu {};
  testenv::ScriptedInput input;
  testenv::InputScope scope(input);
  input.add([&] { GetWindowRect(controls::open_popup_menu(), &menu); });
  input.add([] { testenv::pressKey(VK_ESCAPE); });
  down(centre(0));
  EXPECT_EQ(menu.left, 0);
  EXPECT_EQ(menu.bottom, 320 - 26);
  EXPECT_GT(menu.bottom - menu.top, 3 * 20) << "three items and two separators";
  up(centre(0));
  EXPECT_TRUE(commandIds().empty());
}

}
