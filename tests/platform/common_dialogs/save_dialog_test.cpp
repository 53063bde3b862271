// GetSaveFileNameW: what a typed or tapped name becomes, the caller's
// buffer, the record's size, and the paths the dialog works out.
#include "platform/device/device.h"
#include "platform/common_dialogs/save_dialog.h"
#include "platform/common_dialogs/save_paths.h"
#include "platform/user/input.h"
#include "tests/support/program_env.h"
#include "tests/support/scripted_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

TEST(SavePaths, TypedNamesInTheShownFolder)
{
  struct Case {
    std::u16string folder, typed, path;
  };
  const Case cases[] = {
    { u"\\My Documents", u"shot", u"\\My Documents\\shot" },
    { u"\\My Documents", u"\\Windows\\a.bmp", u"\\Windows\\a.bmp" },
    { u"\\My Documents", u"..\\..\\..\\x", u"\\x" }, // stops at the root
    { u"\\", u"sub/./pic", u"\\sub\\pic" },
    { u"\\My Documents", u"..", u"\\" },
  };
  for (const Case& c : cases)
    EXPECT_EQ(common_dialogs::resolve_path(c.folder, c.typed), c.path);

  EXPECT_EQ(common_dialogs::with_default_extension(u"\\a\\shot", u"bmp"), u"\\a\\shot.bmp");
  EXPECT_EQ(common_dialogs::with_default_extension(u"\\a\\shot.png", u"bmp"), u"\\a\\shot.png");
  EXPECT_EQ(common_dialogs::with_default_extension(u"\\a.b\\shot", u"bmp"), u"\\a.b\\shot.bmp");
  EXPECT_EQ(common_dialogs::with_default_extension(u"\\a\\shot", u""), u"\\a\\shot");
  EXPECT_EQ(common_dialogs::parent_folder(u"\\My Documents\\a.bmp"), u"\\My Documents");
  EXPECT_EQ(common_dialogs::parent_folder(u"\\a.bmp"), u"\\");
  EXPECT_EQ(common_dialogs::file_name_offset(u"\\My Documents\\a.bmp"), 14u);
  EXPECT_EQ(common_dialogs::extension_offset(u"\\My Documents\\a.bmp"), 16u);
}

TEST(SavePaths, FiltersAndPatterns)
{
  std::vector<common_dialogs::FileFilter> filters = common_dialogs::parse_filters(u"Bitmap Files (*.bmp)\0*.bmp\0All\0*.bmp;*.TXT\0");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].display, u"Bitmap Files (*.bmp)");
  EXPECT_EQ(filters[0].patterns, u"*.bmp");
  EXPECT_TRUE(common_dialogs::matches_patterns(u"Shot.BMP", u"*.bmp"));
  EXPECT_FALSE(common_dialogs::matches_patterns(u"shot.bmp.txt", u"*.bmp"));
  EXPECT_TRUE(common_dialogs::matches_patterns(u"notes.txt", filters[1].patterns));
  EXPECT_TRUE(common_dialogs::matches_patterns(u"a1.bmp", u"a?.bmp"));
  EXPECT_TRUE(common_dialogs::parse_filters(nullptr).empty());
}

class SaveDialogTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = testenv::freshDevice();
    owner = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    record.lStructSize = sizeof(record);
    record.hwndOwner = owner;
    record.lpstrFilter = u"Bitmap Files (*.bmp)\0*.bmp\0";
    record.lpstrFile = buffer;
    record.nMaxFile = 260;
    record.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    record.lpstrDefExt = u"bmp";
  }
  BOOL run()
  {
    testenv::InputScope scope(actions);
    return GetSaveFileNameW(&record);
  }

  // What the dialog's message line says at that point.
  void expect_message(const std::u16string& expected)
  {
    actions.add([expected] {
      WCHAR message[128] {};
      GetDlgItemTextW(GetActiveWindow(), common_dialogs::SAVE_MESSAGE, message, 128);
      EXPECT_EQ(std::u16string(message), expected);
    });
  }

  // A tap on row `row` of the file list.
  void tap_row(int row)
  {
    actions.add([row] {
      HWND list = GetDlgItem(GetActiveWindow(), common_dialogs::SAVE_FILES);
      RECT rect {};
      GetWindowRect(list, &rect);
      HDC dc = GetDC(list);
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(GetActiveWindow(), WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics {};
      GetTextMetricsW(dc, &metrics);
      ReleaseDC(list, dc);
      int y = rect.top + 1 + row * (metrics.tmHeight + 4) + metrics.tmHeight / 2;
      user::inject_stylus(user::StylusAction::Down, rect.left + 30, y);
      user::inject_stylus(user::StylusAction::Up, rect.left + 30, y);
    });
  }

  fs::path folder;
  HWND owner { nullptr };
  WCHAR buffer[260] {};
  OPENFILENAMEW record {};
  testenv::ScriptedInput actions;
};

TEST_F(SaveDialogTest, TypedNameGetsTheDefaultExtension)
{
  actions.type(u"shot");
  actions.key(VK_RETURN);
  ASSERT_TRUE(run());
  EXPECT_EQ(std::u16string(buffer), u"\\My Documents\\shot.bmp");
  EXPECT_EQ(record.nFileOffset, 14);
  EXPECT_EQ(record.nFileExtension, 19);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(SaveDialogTest, CancelGivesNothing)
{
  actions.type(u"shot");
  actions.key(VK_ESCAPE);
  EXPECT_FALSE(run());
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(buffer[0], 0);
}

// The list shows the folders and the files of the filter; a tapped folder
// is opened, a tapped file's name goes into the name field.
TEST_F(SaveDialogTest, ListShowsFoldersAndMatchingFiles)
{
  fs::create_directories(folder / "My Documents" / "Sub");
  std::ofstream(folder / "My Documents" / "a.bmp") << "x";
  std::ofstream(folder / "My Documents" / "b.txt") << "x";
  std::ofstream(folder / "My Documents" / "Sub" / "z.bmp") << "x";
  tap_row(1); // "..", "Sub", "a.bmp": b.txt is not shown
  tap_row(1); // in Sub: "..", "z.bmp"
  actions.key(VK_RETURN);
  ASSERT_TRUE(run());
  EXPECT_EQ(std::u16string(buffer), u"\\My Documents\\Sub\\z.bmp");
  actions.add([] {});
  tap_row(2);
  actions.key(VK_RETURN);
  buffer[0] = 0;
  ASSERT_TRUE(run());
  EXPECT_EQ(std::u16string(buffer), u"\\My Documents\\a.bmp");
}

// A tap on the filter shows the next one, and the list follows it; the
// chosen filter's number comes back.
TEST_F(SaveDialogTest, TappingTheFilterChoosesTheNext)
{
  record.lpstrFilter = u"Bitmap Files (*.bmp)\0*.bmp\0Text (*.txt)\0*.txt\0";
  std::ofstream(folder / "My Documents" / "a.bmp") << "x";
  std::ofstream(folder / "My Documents" / "notes.txt") << "x";
  actions.add([] {
    RECT rect {};
    GetWindowRect(GetDlgItem(GetActiveWindow(), common_dialogs::SAVE_TYPE), &rect);
    user::inject_stylus(user::StylusAction::Down, rect.left + 5, rect.top + 5);
    user::inject_stylus(user::StylusAction::Up, rect.left + 5, rect.top + 5);
  });
  actions.add([] {
    WCHAR text[64] {};
    GetDlgItemTextW(GetActiveWindow(), common_dialogs::SAVE_TYPE, text, 64);
    EXPECT_EQ(std::u16string(text), u"Text (*.txt)");
  });
  tap_row(1); // "..", "notes.txt"
  actions.key(VK_RETURN);
  ASSERT_TRUE(run());
  EXPECT_EQ(std::u16string(buffer), u"\\My Documents\\notes.txt");
  EXPECT_EQ(record.nFilterIndex, 2u);
}

// A name whose folder is missing is refused and the dialog stays; a name
// that names a folder opens it.
TEST_F(SaveDialogTest, MissingFolderRefusedAndFolderNameOpened)
{
  actions.type(u"\\Nowhere\\x");
  actions.key(VK_RETURN);
  expect_message(u"The folder \\Nowhere does not exist.");
  actions.add([] { SetDlgItemTextW(GetActiveWindow(), common_dialogs::SAVE_NAME, u"\\Windows"); });
  actions.key(VK_RETURN);
  actions.type(u"pic");
  actions.key(VK_RETURN);
  ASSERT_TRUE(run());
  EXPECT_EQ(std::u16string(buffer), u"\\Windows\\pic.bmp");
}

// A path longer than the buffer is refused whole, never cut: the buffer's
// first character holds the size it needs.
TEST_F(SaveDialogTest, TooSmallBufferIsRefused)
{
  record.nMaxFile = 20;
  actions.type(u"shot");
  actions.key(VK_RETURN);
  EXPECT_FALSE(run());
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(buffer[0], WCHAR(23)); // "\My Documents\shot.bmp" and its terminator
  EXPECT_EQ(buffer[1], 0);
}

TEST_F(SaveDialogTest, RecordSizeIsChecked)
{
  record.lStructSize = 76; // the handheld's size, not this platform's
  EXPECT_FALSE(GetSaveFileNameW(&record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  EXPECT_FALSE(GetSaveFileNameW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

// With OFN_OVERWRITEPROMPT an existing file is chosen only on a second Save.
TEST_F(SaveDialogTest, OverwritePromptAsksOnce)
{
  std::ofstream(folder / "My Documents" / "old.bmp") << "x";
  record.Flags |= OFN_OVERWRITEPROMPT;
  actions.type(u"old");
  actions.key(VK_RETURN);
  expect_message(u"old.bmp exists. Tap Save again to replace it.");
  actions.key(VK_RETURN);
  ASSERT_TRUE(run());
  EXPECT_EQ(std::u16string(buffer), u"\\My Documents\\old.bmp");
}

}
