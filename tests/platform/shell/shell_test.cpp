// The shell's windows on the device, full-screen mode and the clock.
#include "tests/support/program_env.h"

#include "platform/shell/button_keys.h"
#include "platform/shell/clock.h"
#include "platform/shell/shell_windows.h"
#include "platform/user/input.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

namespace {

RECT window_rect(HWND window)
{
  RECT rect {};
  GetWindowRect(window, &rect);
  return rect;
}

// Compares edge by edge, so a mismatch names the side that is wrong. Right and bottom are
// exclusive, as in any RECT, so a window filling a 480 wide screen has right 480.
void expect_rect(HWND window, RECT expected)
{
  RECT rect = window_rect(window);
  EXPECT_EQ(rect.left, expected.left);
  EXPECT_EQ(rect.top, expected.top);
  EXPECT_EQ(rect.right, expected.right);
  EXPECT_EQ(rect.bottom, expected.bottom);
}

LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(window, message, wParam, lParam);
}

// Makes a visible window on behalf of process 1 and then returns to process 0, under which the
// tests themselves run. A test that destroys the window as its program must switch to process 1
// again around that call.
HWND create_program_window()
{
  WNDCLASSW window_class {};
  window_class.lpfnWndProc = plain_procedure;
  window_class.lpszClassName = u"ShellTestProgram";
  RegisterClassW(&window_class);
  user::set_current_process(1);
  HWND window = CreateWindowExW(0, u"ShellTestProgram", u"program", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, NULL, NULL);
  user::set_current_process(0);
  return window;
}

TEST(ShellWindows, LieWhereProgramsFindThem)
{
  // The last setting decides whether the task bar and the input panel button exist. The home
  // screen is there either way, as the second half shows.
  testenv::freshDevice({ 480, 640, device::ScreenFormat::Rgb565, true });
  EXPECT_EQ(FindWindowW(u"HHTaskBar", NULL), shell::task_bar_window());
  EXPECT_EQ(FindWindowW(u"MS_SIPBUTTON", NULL), shell::input_panel_button_window());
  expect_rect(shell::task_bar_window(), { 0, 0, 480, 26 });
  // The button is 32 wide and 26 high in the bottom right corner: 480 - 32 = 448 and 640 - 26 =
  // 614.
  expect_rect(shell::input_panel_button_window(), { 448, 614, 480, 640 });
  expect_rect(shell::home_screen_window(), { 0, 0, 480, 640 });
  EXPECT_EQ(GetActiveWindow(), shell::home_screen_window());

  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, false });
  EXPECT_EQ(FindWindowW(u"HHTaskBar", NULL), HWND(NULL));
  EXPECT_EQ(FindWindowW(u"MS_SIPBUTTON", NULL), HWND(NULL));
  expect_rect(shell::home_screen_window(), { 0, 0, 240, 320 });
}

// Taking the activation back from a program leaves the home screen under it
// and the bars over it.
TEST(ShellWindows, TheHomeScreenStaysAtTheBottom)
{
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
  HWND program = create_program_window();
  // The program has to hold the activation first; otherwise giving it to the home screen would
  // prove nothing.
  ASSERT_EQ(GetActiveWindow(), program);
  user::activate_window(shell::home_screen_window());
  EXPECT_EQ(GetActiveWindow(), shell::home_screen_window());
  // No next window means that nothing lies below the home screen, and a previous one means that
  // something lies above it.
  EXPECT_EQ(GetWindow(shell::home_screen_window(), GW_HWNDNEXT), HWND(NULL));
  EXPECT_NE(GetWindow(shell::home_screen_window(), GW_HWNDPREV), HWND(NULL));
}

// The flags for one SHFullScreen call and what must be visible after it. A row's expectation
// includes what earlier rows left behind.
struct FullScreenCase {
  DWORD state;
  bool task_bar_visible;
  bool button_visible;
};

TEST(ShellWindows, FullScreenShowsAndHidesTheBarsWithoutTakingTheActivation)
{
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
  HWND program = create_program_window();
  HWND task_bar = shell::task_bar_window();
  HWND button = shell::input_panel_button_window();
  // The order of the rows matters, as no state is reset between them. SHFS_SHOWTASKBAR alone
  // leaves the button hidden by the first row. When hide and show are given together for the task
  // bar, hide wins: it was visible before that row and is hidden after it. The last row, 0,
  // changes nothing.
  const FullScreenCase cases[] = {
    { SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON, false, false },
    { SHFS_SHOWTASKBAR, true, false },
    { SHFS_SHOWSIPBUTTON, true, true },
    { SHFS_HIDESIPBUTTON, true, false },
    { SHFS_HIDETASKBAR | SHFS_SHOWTASKBAR, false, false },
    { SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON, true, true },
    { 0, true, true },
  };
  for (const FullScreenCase& test : cases) {
    SCOPED_TRACE(test.state);
    EXPECT_TRUE(SHFullScreen(program, test.state));
    EXPECT_EQ(bool(IsWindowVisible(task_bar)), test.task_bar_visible);
    EXPECT_EQ(bool(IsWindowVisible(button)), test.button_visible);
    EXPECT_EQ(GetActiveWindow(), program);
  }
  user::set_current_process(1); // the program ends its window
  DestroyWindow(program);
  user::set_current_process(0);
  // The window no longer exists, so the call is refused. The task bar, left visible by the last
  // row, must not have been hidden on the way.
  EXPECT_FALSE(SHFullScreen(program, SHFS_HIDETASKBAR));
  EXPECT_TRUE(IsWindowVisible(task_bar));
}

TEST(ShellWindows, FullScreenWithoutTheShellDoesNothingButSucceeds)
{
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, false });
  EXPECT_TRUE(SHFullScreen(shell::home_screen_window(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
}

TEST(ShellClock, CountsFromNineInTheMorning)
{
  // The argument is milliseconds, with 0 at 9:00, and begun minutes do not count. Fifteen hours
  // reach midnight and wrap to 0:00. For the largest value, 71582 minutes plus the 540 before 9:00
  // make 72122; taking off 50 days of 1440 leaves 122, which is 2:02.
  const std::pair<uint32_t, const char*> cases[] = {
    { 0, "9:00" },
    { 59999, "9:00" },
    { 60000, "9:01" },
    { 3600000, "10:00" },
    { 14 * 3600000 + 59 * 60000, "23:59" },
    { 15 * 3600000, "0:00" },
    { 0xFFFFFFFF, "2:02" }, // 71582 minutes after 9:00
  };
  for (auto [ms, text] : cases)
    EXPECT_EQ(shell::clock_text(ms), text) << ms;
}

TEST(ShellClock, TheTaskBarIsRepaintedWhenTheMinuteChanges)
{
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
  HWND task_bar = shell::task_bar_window();
  RECT update {};
  // One millisecond before the minute is over the text is still 9:00, so a refresh must not ask
  // for a repaint.
  device::advance_time_to(59999);
  shell::refresh_clock();
  EXPECT_FALSE(GetUpdateRect(task_bar, &update, FALSE));
  device::advance_time_to(60000);
  shell::refresh_clock();
  EXPECT_TRUE(GetUpdateRect(task_bar, &update, FALSE));
  // Lets the task bar paint, which empties its update region. Without this the last check would
  // still see the region from the change to 9:01.
  user::dispatch_pending();
  shell::refresh_clock();
  EXPECT_FALSE(GetUpdateRect(task_bar, &update, FALSE));
}

// An empty string means that the program runs without arguments; nullopt means that the command
// line does not run it.
struct CommandLineCase {
  const char16_t* command_line;
  std::optional<std::u16string> arguments;
};

TEST(ShellButtons, TellWhetherACommandLineRunsTheProgram)
{
  const std::u16string program = u"\\Program Files\\Vitrelo\\Vitrelo.exe";
  // Quotes are optional, case is ignored, and spaces before the path and before the arguments are
  // dropped. The unquoted path may contain spaces itself. A match needs a proper end: "exe2", a
  // missing closing quote and an "x" right after the closing quote are all refused.
  const CommandLineCase cases[] = {
    { u"\"\\Program Files\\Vitrelo\\Vitrelo.exe\"", u"" },
    { u"\\program files\\vitrelo\\VITRELO.EXE", u"" },
    { u"  \"\\Program Files\\Vitrelo\\Vitrelo.exe\"  -a b", u"-a b" },
    { u"\\Program Files\\Vitrelo\\Vitrelo.exe -a", u"-a" },
    { u"\\Program Files\\Vitrelo\\Vitrelo.exe2", std::nullopt },
    { u"\"\\Program Files\\Vitrelo\\Vitrelo.exe", std::nullopt },
    { u"\"\\Program Files\\Vitrelo\\Vitrelo.exe\"x", std::nullopt },
    { u"\\Windows\\calendar.exe", std::nullopt },
    { u"", std::nullopt },
  };
  for (const CommandLineCase& test : cases)
    EXPECT_EQ(shell::arguments_if_runs(test.command_line, program), test.arguments);
}

TEST(ShellButtons, AFreshDeviceGetsItsButtonKeysAndKeepsChangedOnes)
{
  testenv::freshDevice();
  // Before the default keys are made there is no command to read, which shows that the commands
  // below come from create_default_button_keys.
  EXPECT_EQ(shell::button_command(1), std::nullopt);
  shell::create_default_button_keys();
  EXPECT_EQ(shell::button_command(1), u"\\Windows\\calendar.exe");
  EXPECT_EQ(shell::button_command(5), u"\\Windows\\notes.exe");

  HKEY key = NULL;
  // This is the key of button 3; the command written to its default value is read back through
  // button_command(3) at the end.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C3", 0, KEY_ALL_ACCESS, &key),
      ERROR_SUCCESS);
  const std::u16string mine = u"\"\\Program Files\\Vitrelo\\Vitrelo.exe\"";
  // The registry counts bytes and stores the terminating null with the text, hence one character
  // more, times its size. The NULL name addresses the key's default value, where the command
  // lives.
  RegSetValueExW(key, NULL, 0, REG_SZ, reinterpret_cast<const BYTE*>(mine.c_str()),
      DWORD((mine.size() + 1) * sizeof(char16_t)));
  WCHAR name[32] = {};
  // On entry the size is the buffer's capacity in bytes, 64 for 32 characters, not a number of
  // characters.
  DWORD size = sizeof(name);
  EXPECT_EQ(RegQueryValueExW(key, u"Name", NULL, NULL, reinterpret_cast<BYTE*>(name), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Button 3");
  RegCloseKey(key);
  // Running the setup again must leave a command that is already there alone, or a changed button
  // would be lost.
  shell::create_default_button_keys();
  EXPECT_EQ(shell::button_command(3), mine);
}

}

namespace {

// A program cannot close the shell's windows.
TEST(ShellWindows, IgnoreWmClose)
{
  testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
  for (HWND window : { shell::home_screen_window(), shell::task_bar_window(), shell::input_panel_button_window() }) {
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
  }
}

}

namespace {

TEST(ShellButtons, TellWhichProgramACommandLineRuns)
{
  // A quoted path ends at its closing quote, or at the end of the line if there is none. An
  // unquoted one ends after ".exe" in either case, but not inside ".exec", so "a.exec b.exe c"
  // gives "a.exec b.exe". With no ".exe" the first space ends it. The spelling is kept as written.
  const std::pair<std::u16string, std::u16string> cases[] = {
    { u"\"\\Program Files\\Vitrelo\\Vitrelo.exe\" -x", u"\\Program Files\\Vitrelo\\Vitrelo.exe" },
    { u"  \\Program Files\\Vitrelo\\Vitrelo.EXE -x", u"\\Program Files\\Vitrelo\\Vitrelo.EXE" },
    { u"\\Windows\\calendar.exe", u"\\Windows\\calendar.exe" },
    { u"\\Windows\\a.exec b.exe c", u"\\Windows\\a.exec b.exe" },
    { u"\\Windows\\tool -x", u"\\Windows\\tool" },
    { u"\"\\Windows\\open", u"\\Windows\\open" },
    { u"", u"" },
  };
  for (const auto& [command_line, program] : cases)
    EXPECT_EQ(shell::program_of(command_line), program);
}

// The first button whose program has that file name; the key's name gives
// the virtual key.
TEST(ShellButtons, AppKeyAssocFindsTheFirstButtonRunningTheProgram)
{
  testenv::freshDevice();
  shell::create_default_button_keys();
  // None of the default commands runs this program, and 0 says that no button does.
  EXPECT_EQ(SHGetAppKeyAssoc(u"Vitrelo.exe"), 0);
  EXPECT_EQ(SHGetAppKeyAssoc(u"inbox.exe"), 0xC3);
  // Just the file name after the last backslash counts, whatever its case. Button 5 runs
  // notes.exe, so the answer is 0xC5.
  EXPECT_EQ(SHGetAppKeyAssoc(u"\\Some\\Where\\NOTES.EXE"), 0xC5);
  // Opens the key without creating it, so the default keys must exist first. A failed assertion in
  // here leaves the lambda, not the whole test.
  auto set_command = [](int button, const std::u16string& command) {
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, shell::button_key_path(button).c_str(), 0, 0, &key), ERROR_SUCCESS);
    RegSetValueExW(key, NULL, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
        DWORD((command.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  };
  // Button 4 is set before button 2, yet 2 must be found: the search goes by button number, not by
  // the order of writing.
  set_command(4, u"\"\\Program Files\\Vitrelo\\Vitrelo.exe\"");
  set_command(2, u"\\Program Files\\Vitrelo\\vitrelo.exe -x");
  EXPECT_EQ(SHGetAppKeyAssoc(u"Vitrelo.exe"), 0xC2);
  // A name without its extension does not match, and an empty or null name gives 0 as well.
  EXPECT_EQ(SHGetAppKeyAssoc(u"Vitrelo"), 0);
  EXPECT_EQ(SHGetAppKeyAssoc(u""), 0);
  EXPECT_EQ(SHGetAppKeyAssoc(nullptr), 0);
}

}

namespace {

// Every key of a fresh device: its name, and a "ResetCmd" that is its
// default command, byte for byte and of the same type.
TEST(ShellButtons, AFreshDevicesKeysCanBeResetToTheirOwnCommand)
{
  testenv::freshDevice();
  shell::create_default_button_keys();
  for (int button = 1; button <= shell::HARDWARE_BUTTON_COUNT; ++button) {
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, shell::button_key_path(button).c_str(), 0, 0, &key), ERROR_SUCCESS);
    // Returns a value's type together with exactly the bytes stored, so that two values can be
    // compared whole. A NULL name reads the default value.
    auto value = [key](LPCWSTR name) {
      BYTE data[520] = {};
      DWORD size = sizeof(data), type = 0;
      EXPECT_EQ(RegQueryValueExW(key, name, NULL, &type, data, &size), ERROR_SUCCESS) << (name ? "named" : "default");
      return std::pair { type, std::vector<BYTE>(data, data + size) };
    };
    // The digit is made by adding to '0', which holds for button numbers up to 9.
    std::u16string name = u"Button " + std::u16string(1, char16_t(u'0' + button));
    const BYTE* name_bytes = reinterpret_cast<const BYTE*>(name.c_str());
    // The expected bytes include the terminator: "Button 1" has 8 characters, so 9 * 2 = 18 bytes.
    std::vector<BYTE> stored_name(name_bytes, name_bytes + (name.size() + 1) * 2);
    EXPECT_EQ(value(u"Name"), (std::pair { DWORD(REG_SZ), stored_name }));
    EXPECT_EQ(value(u"ResetCmd"), value(NULL));
    EXPECT_EQ(value(NULL).first, DWORD(REG_SZ));
    RegCloseKey(key);
  }
}

}
