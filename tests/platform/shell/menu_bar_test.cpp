// The shell's menu bar made from a module's description and menu, and the
// readers of menus and bitmaps under it.
#include "tests/support/allocation_counter.h"
#include "tests/support/program_env.h"

#include "platform/controls/menu.h"
#include "platform/controls/toolbar_images.h"
#include "platform/resources/resource_lookup.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(window, message, wParam, lParam);
}

// The window is made visible and without a parent, so it is a top-level window that can own a bar.
// It also takes the activation, which the layout test relies on when it checks that the bar leaves
// it alone.
HWND create_owner()
{
  WNDCLASSW window_class {};
  window_class.lpfnWndProc = plain_procedure;
  window_class.lpszClassName = u"MenuBarOwner";
  RegisterClassW(&window_class);
  return CreateWindowExW(0, u"MenuBarOwner", u"owner", WS_VISIBLE, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
}

// Builds a request that succeeds as it stands; the failure cases then spoil one part of it. hwndMB
// starts as NULL through the zeroed record, so a handle found there later was written by the call.
SHMENUBARINFO bar_request(HWND owner, UINT description = 102)
{
  SHMENUBARINFO info {};
  info.cbSize = sizeof(info);
  info.hwndParent = owner;
  info.nToolBarId = description;
  info.hInstRes = testenv::programInstance();
  return info;
}

struct BarSize {
  int width, height;
};

class MenuBarSizes : public testing::TestWithParam<BarSize> { };

// The bar lies along the bottom of the screen, owned by the window, with the
// one text button of the description: the drop-down "Tools".
TEST_P(MenuBarSizes, LiesAlongTheBottomWithTheDescribedButton)
{
  auto [width, height] = GetParam();
  testenv::freshDevice({ width, height });
  HWND owner = create_owner();
  SHMENUBARINFO info = bar_request(owner);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  HWND bar = info.hwndMB;
  RECT rect {};
  GetWindowRect(bar, &rect);
  EXPECT_EQ(rect.left, 0);
  // The bar keeps a height of 26 at both screen sizes: its top is 294 on a 320 high screen and 614
  // on a 640 high one.
  EXPECT_EQ(rect.top, height - 26);
  EXPECT_EQ(rect.right, width);
  EXPECT_EQ(rect.bottom, height);
  EXPECT_EQ(GetWindow(bar, GW_OWNER), owner);
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_EQ(GetActiveWindow(), owner) << "the bar never takes the activation";

  ASSERT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 1);
  TBBUTTON tools {};
  ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 0, LPARAM(&tools)));
  EXPECT_EQ(tools.iBitmap, I_IMAGENONE);
  EXPECT_EQ(tools.idCommand, 40001);
  EXPECT_EQ(tools.fsState, TBSTATE_ENABLED);
  EXPECT_EQ(tools.fsStyle, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE);
  EXPECT_EQ(tools.dwData, 0u);
  // This must stop the test before the next line, which reads iString as a pointer to text; -1
  // would be no readable address.
  ASSERT_NE(tools.iString, -1);
  EXPECT_EQ(std::u16string(reinterpret_cast<LPCWSTR>(tools.iString)), u"Tools");

  DestroyWindow(bar);
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_FALSE(DestroyWindow(bar)) << "a second destroy finds nothing";
}

// Two sizes show that the bar's place follows the screen and is not a fixed position.
INSTANTIATE_TEST_SUITE_P(Shell, MenuBarSizes, testing::Values(BarSize { 240, 320 }, BarSize { 480, 640 }));

// The bar goes with its owner.
TEST(MenuBar, EndsWithItsOwner)
{
  testenv::freshDevice();
  HWND owner = create_owner();
  SHMENUBARINFO info = bar_request(owner);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  // The record still holds the old handle value after the owner is gone, so IsWindow can be asked
  // whether the bar went too.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(info.hwndMB));
}

// One spoiled request and the last error it must give. "owner" tells whether the request names the
// owner window or NULL, and "what" labels the row in failure messages.
struct FailureCase {
  const char* what;
  DWORD size;
  bool owner;
  UINT description;
  DWORD error;
};

class MenuBarFailures : public testing::TestWithParam<FailureCase> { };

// Nothing is made, and hwndMB says none.
TEST_P(MenuBarFailures, MakeNoBar)
{
  testenv::freshDevice();
  HWND owner = create_owner();
  SHMENUBARINFO info = bar_request(GetParam().owner ? owner : NULL, GetParam().description);
  info.cbSize = GetParam().size;
  // A live window's handle is put here first, so finding NULL afterwards proves that the call
  // itself cleared the field.
  info.hwndMB = owner;
  // Clears the code left by the setup, so that the one read below comes from SHCreateMenuBar.
  SetLastError(0);
  EXPECT_FALSE(SHCreateMenuBar(&info)) << GetParam().what;
  EXPECT_EQ(GetLastError(), GetParam().error) << GetParam().what;
  // The output field is checked just where the size and the owner are valid, which is the row with
  // the unknown description. For the other two rows nothing is asserted about it.
  if (GetParam().size == sizeof(SHMENUBARINFO) && GetParam().owner) {
    EXPECT_EQ(info.hwndMB, HWND(NULL)) << GetParam().what;
  }
  // Looks for a toolbar by its class, so a bar that was made but not reported through hwndMB is
  // found as well.
  EXPECT_EQ(FindWindowW(TOOLBARCLASSNAMEW, NULL), HWND(NULL)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Shell, MenuBarFailures,
    testing::Values(FailureCase { "record too small", sizeof(SHMENUBARINFO) - 4, true, 102, ERROR_INVALID_PARAMETER },
        FailureCase { "no owner", sizeof(SHMENUBARINFO), false, 102, ERROR_INVALID_PARAMETER },
        FailureCase { "no such description", sizeof(SHMENUBARINFO), true, 999, ERROR_RESOURCE_NAME_NOT_FOUND }));

TEST(MenuBar, NullRecordFails) { EXPECT_FALSE(SHCreateMenuBar(nullptr)); }

// Menu 102: one pop-up, "Tools", with capture, options and about between
// two separators.
TEST(Menus, TheToolsMenuHoldsItsItemsInOrder)
{
  testenv::freshDevice();
  HMENU menu = LoadMenuW(testenv::programInstance(), MAKEINTRESOURCEW(102));
  ASSERT_NE(menu, HMENU(NULL));
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  EXPECT_EQ(GetMenuItemID(menu, 0), UINT(-1)) << "a pop-up has no command";
  HMENU tools = GetSubMenu(menu, 0);
  ASSERT_NE(tools, HMENU(NULL));
  // A separator answers 0 as its identifier, so the zeros stand for the two separators between the
  // commands.
  const UINT expected[] = { 40009, 0, 40005, 0, 40003 };
  ASSERT_EQ(GetMenuItemCount(tools), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(GetMenuItemID(tools, i), expected[i]) << "item " << i;
  // The handle functions do not show texts or separators here, so the stored menu behind the
  // handle is read directly.
  const controls::Menu* items = controls::find_menu(tools);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(controls::find_menu(menu)->items[0].text, u"Tools");
  EXPECT_EQ(items->items[0].text, u"Full Screen Capture");
  EXPECT_TRUE(items->items[1].is_separator());
  EXPECT_TRUE(items->items[3].is_separator());
  EXPECT_EQ(items->items[4].text, u"About");
  // Position 1 is just past the single pop-up, and position 5 below is just past the last of the
  // five items; both must answer "none".
  EXPECT_EQ(GetSubMenu(menu, 1), HMENU(NULL));
  EXPECT_EQ(GetMenuItemID(tools, 5), UINT(-1));

  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(controls::find_menu(tools), nullptr) << "the pop-up goes with its menu";
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_EQ(LoadMenuW(testenv::programInstance(), MAKEINTRESOURCEW(999)), HMENU(NULL));
}

// Copies a resource's raw bytes so that a test can hand over any prefix of them. A missing
// resource records a failure and gives an empty vector, which the callers' size assertions then
// stop on.
std::vector<uint8_t> resource_bytes(LPCWSTR type, UINT id)
{
  auto found = resources::find_resource(testenv::programInstance(), type, MAKEINTRESOURCEW(id));
  EXPECT_TRUE(found.has_value());
  return found ? std::vector<uint8_t>(found->entry->data, found->entry->data + found->entry->size)
               : std::vector<uint8_t>();
}

// Every shorter prefix of a real menu is refused whole, and leaves no menu
// behind; so is a pop-up nested deeper than menus go.
TEST(Menus, ATruncatedOrTooDeepTemplateIsRefused)
{
  testenv::freshDevice();
  std::vector<uint8_t> bytes = resource_bytes(RT_MENU, 102);
  // Without this an empty resource would let the loop below run zero times and check nothing.
  ASSERT_GT(bytes.size(), 8u);
  for (size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(controls::menu_from_template(bytes.data(), size).has_value()) << size << " bytes";
  auto whole = controls::menu_from_template(bytes.data(), bytes.size());
  ASSERT_TRUE(whole.has_value());
  // The reader hands over a real menu handle, so the test has to destroy it.
  DestroyMenu(*whole);

  // Four zero bytes form the template's header. Each level then adds six bytes: a flags word, the
  // text "x" and its terminator. MF_END marks the item as the last of its menu, and MF_POPUP makes
  // the next item start a menu inside it. Twenty levels bring the template to 124 bytes.
  std::vector<uint8_t> deep { 0, 0, 0, 0 };
  for (int level = 0; level < 20; ++level)
    deep.insert(deep.end(), { MF_POPUP | MF_END, 0, 'x', 0, 0, 0 });
  // An ordinary item with identifier 1 and an empty text ends the innermost menu. The template is
  // therefore complete, and its depth is what gets it refused.
  deep.insert(deep.end(), { MF_END, 0, 1, 0, 0, 0 });
  EXPECT_FALSE(controls::menu_from_template(deep.data(), deep.size()).has_value());
}

// Bitmap 104: 48 x 16 at 4 bits; the decoder agrees with the pixel art's
// palette where the images lie, and refuses a cut bitmap.
TEST(MenuBarImages, TheStripDecodesAndACutOneIsRefused)
{
  testenv::freshDevice();
  std::vector<uint8_t> bytes = resource_bytes(RT_BITMAP, 104);
  // The bitmap header takes 40 bytes; the read of byte 14, the low byte of its bit count, depends
  // on this check.
  ASSERT_GE(bytes.size(), 40u);
  EXPECT_EQ(bytes[14], 4) << "bits per pixel";
  auto pixels = controls::decode_packed_bitmap(bytes.data(), bytes.size());
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(pixels->width, 48);
  EXPECT_EQ(pixels->height, 16);
  // Pixels lie row after row, 48 to a row, as 0xRRGGBB. The pixel at (5, 1) is therefore element 1
  // * 48 + 5 = 53.
  auto at = [&](int x, int y) { return pixels->rows[size_t(y * 48 + x)]; };
  EXPECT_EQ(at(0, 0), 0xC0C0C0u) << "light grey background";
  EXPECT_EQ(at(5, 1), 0xFF0000u) << "the ring's red, top row first";
  EXPECT_EQ(at(21, 1), 0x0000FFu) << "the blue disc";
  EXPECT_EQ(at(36, 1), 0xFFFF00u) << "the question mark's yellow edge";
  // The cuts are no data at all, a header one byte short, the header with its 16 palette entries
  // of four bytes but no pixels (104 bytes), and a bitmap lacking its last byte.
  for (size_t cut : { size_t(0), size_t(39), size_t(40 + 16 * 4), bytes.size() - 1 })
    EXPECT_FALSE(controls::decode_packed_bitmap(bytes.data(), cut).has_value()) << cut;
}

}

// Counts toolbars in the window tree instead of searching for one, because the allocation test
// keeps a bar of its own throughout and must notice a second. The class pointer is tested before
// its name is read.
size_t toolbar_count()
{
  size_t count = 0;
  user::tree().for_each([&](HWND, const user::Window& window) {
    count += window.window_class && window.window_class->name == TOOLBARCLASSNAMEW;
  });
  return count;
}

// An allocation that fails anywhere inside these calls makes the call fail as
// documented, with ERROR_NOT_ENOUGH_MEMORY, and leaves no bar and no menu
// window behind (a window whose destroy fails half-way goes all the same);
// the next call works.
TEST(MenuBarAllocations, EachCallFailsCleanlyWhereverAnAllocationFails)
{
  testenv::freshDevice();
  HWND owner = create_owner();
  // This bar lives through the whole test. It is the target for CommandBar_AddBitmap and the
  // reason the expected toolbar count is 1, not 0.
  SHMENUBARINFO made = bar_request(owner);
  ASSERT_TRUE(SHCreateMenuBar(&made));

  HMENU tools = LoadMenuW(testenv::programInstance(), MAKEINTRESOURCEW(102));
  ASSERT_NE(tools, HMENU(NULL));
  // If the menu fails to open, the posted Escape can still be queued. Emptying the queue keeps it
  // from reaching the next attempt.
  auto drain = [] {
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
  };
  HMENU loaded = NULL;
  SHMENUBARINFO info = bar_request(owner);
  // undo runs after failed attempts too, so it must cope with a NULL handle. std::exchange clears
  // the stored handle as it is released, so no later undo destroys the same one again.
  const struct {
    const char* call;
    std::function<bool()> run; // true when it succeeded
    std::function<void()> undo; // outside the failing scope
    bool tells_failure { true }; // a failure answers other than a success
  } calls[] = {
    { "LoadMenuW", [&] { return (loaded = LoadMenuW(testenv::programInstance(), MAKEINTRESOURCEW(102))) != NULL; },
        [&] { DestroyMenu(std::exchange(loaded, HMENU(NULL))); } },
    { "SHCreateMenuBar",
        [&] {
          info = bar_request(owner);
          return SHCreateMenuBar(&info) != FALSE;
        },
        [&] { DestroyWindow(std::exchange(info.hwndMB, HWND(NULL))); } },
    { "CommandBar_AddBitmap",
        [&] { return CommandBar_AddBitmap(made.hwndMB, testenv::programInstance(), 104, 3, 16, 16) >= 0; }, [] {} },
    // Escape, posted first, closes the menu once it is open; 0 is then the
    // answer, as for a failure.
    { "TrackPopupMenuEx",
        [&] {
          PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
          return TrackPopupMenuEx(GetSubMenu(tools, 0), TPM_RETURNCMD, 10, 200, owner, NULL) == 0;
        },
        drain, false },
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.call);
    bool completed = false;
    int refused = 0;
    // Each turn moves the failing allocation one further along. The loop ends at the first turn in
    // which failed() stays false, meaning that the call ran to its end without meeting it.
    for (uint64_t failing = 0; !completed; ++failing) {
      ASSERT_LT(failing, 10000u) << "the call never got past the failing allocation";
      SetLastError(ERROR_SUCCESS);
      bool succeeded = false, failed = false;
      {
        // The inner block limits the failure to the call itself, so that undo and the checks can
        // allocate. failed() has to be read before the object ends, and the last error before undo
        // can change it.
        testenv::FailingAllocation failure(failing);
        succeeded = call.run();
        failed = failure.failed();
      }
      DWORD error = GetLastError();
      call.undo();
      completed = !failed;
      // A call may succeed although an allocation failed, and that is accepted. When it does not
      // succeed, the cause must be the failing allocation and the error must say so.
      if (!succeeded) {
        EXPECT_TRUE(failed) << "failed without a failing allocation";
        EXPECT_EQ(error, DWORD(ERROR_NOT_ENOUGH_MEMORY)) << "allocation " << failing;
        ++refused;
      }
      EXPECT_EQ(toolbar_count(), 1u) << "allocation " << failing << " left a bar behind";
      EXPECT_EQ(FindWindowW(u"MenuPopup", NULL), HWND(NULL)) << "allocation " << failing << " left the menu open";
    }
    EXPECT_TRUE(refused > 0 || !call.tells_failure) << "no allocation failure made it fail";
    // Runs once more with no failing allocation, to show that the refused attempts left nothing
    // that hinders the call.
    EXPECT_TRUE(call.run()) << "the call works again";
    call.undo();
  }
  // This menu was never attached to a window, so no window's end would release it.
  DestroyMenu(tools);
}
