// The device tool as users run it: the built executable on scripts.
#include "tests/support/fixtures.h"
#include "tests/support/full_storage.h"
#include "tests/support/lens_reference.h"
#include "tests/support/log_lines.h"
#include "tests/support/session.h"

#include "platform/gdi/pixel_format.h"
#include "platform/shell/layout.h"
#include "platform/shell/pictures.h"
#include "platform/shell/screen_image.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>

namespace {

using testenv::Session;

// Runs the command through the shell and collects what it prints until the pipe ends. Standard
// error is not captured, and the exit status that pclose returns is dropped, so callers can judge
// by the text alone.
std::string standard_output_of(const std::string& command)
{
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buffer[4096];
  while (size_t read = fread(buffer, 1, sizeof buffer, pipe.get()))
    output.append(buffer, read);
  return output;
}

TEST(DeviceTool, HelpListsTheOptionsAndTheScriptLines)
{
  std::string help = standard_output_of(std::string(VITRELO_DEVICE_EXE) + " --help");
  for (const char* word : { "--size", "--depth", "--screen", "--no-shell", "--device", "--script", "--log",
           "--browser", "hold MS", "button N", "shot FILE", "help " })
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// One run that must end with exit code 2. The name labels failures and also makes the session's
// folder distinct; the options are passed along with the script.
struct RefusedRun {
  const char* name;
  const char* script;
  std::vector<std::string> options;
  const char* message; // a part of standard error
};

// Refused before the device comes up: nothing is written.
TEST(DeviceTool, RefusesBadOptionsAndLinesBeforeTouchingTheDevice)
{
  const RefusedRun runs[] = {
    { "unknown-option", "launch\n", { "--frobnicate" }, "unknown option '--frobnicate'" },
    { "bad-depth", "launch\n", { "--depth", "24" }, "--depth takes 16 or 32" },
    { "bad-size", "launch\n", { "--size", "240" }, "--size takes WIDTHxHEIGHT" },
    { "too-small", "launch\n", { "--size", "240x26" }, "each from 64 to 8192, not '240x26'" },
    { "malformed-line", "shot a.png\nlaunch\n\njump 3\n", {}, "line 4: unknown command 'jump': jump 3" },
    { "second-launch", "launch\nlaunch\n", {}, "line 2" },
    { "missing-image", "launch\n", { "--screen", "nowhere.png" }, "cannot read the screen image" },
    { "escaped-line", "launch\njump \x1B]0;title\x07", {}, "unknown command 'jump': jump \\x1B]0;title\\x07" },
    { "script-is-a-folder", "launch\n", { "--script", "." }, "cannot read script .: Is a directory" },
    { "device-is-a-file", "launch\n", { "--device", "session.script" },
        "--device takes a folder, and session.script is not one" },
    { "off-screen", "launch\ndown 10 10\nmove 240 10\n", {}, "line 3: the point 240,10 is outside the 240x320 screen" },
    { "off-a-larger-screen", "launch\ndown 479 639\ndown 10 640\n", { "--size", "480x640" },
        "line 3: the point 10,640 is outside the 480x640 screen" },
  };
  for (const RefusedRun& run : runs) {
    SCOPED_TRACE(run.name);
    Session session(std::string("refused-") + run.name);
    auto result = session.run(run.script, run.options);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find(run.message), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(session.deviceFolder()));
    // "malformed-line" asks for a.png on its first line, before the bad one. No such file may
    // exist, which shows that the whole script is checked before any line of it runs.
    EXPECT_FALSE(std::filesystem::exists(session.file("a.png")));
  }
}

TEST(DeviceTool, AHugeBadLineGivesAShortMessage)
{
  Session session("huge-line");
  // The argument is 1 << 20 characters, one mebibyte. Keeping the whole message under 400
  // characters means the line is not quoted in full.
  auto result = session.run("launch\njump " + std::string(1 << 20, 'x') + "\n", {});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.errors.find("line 2: unknown command 'jump'"), std::string::npos);
  EXPECT_LT(result.errors.size(), 400u) << result.errors.size();
}

TEST(DeviceTool, RefusesAScreenImageOfAnotherSize)
{
  Session session("image-size");
  ASSERT_EQ(device::write_png_file(testenv::patternImage(10, 12, 1), session.file("small.png")), "");
  auto result = session.run("launch\n", { "--screen", session.file("small.png").string() });
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.errors.find("is 10x12 pixels, the screen 240x320"), std::string::npos) << result.errors;
}

TEST(DeviceTool, AScriptEndingWhileTheProgramRunsIsNamedInTheError)
{
  Session session("ends-early");
  // No deactivate follows, so the script runs out with the program still up. That gives exit code
  // 3, apart from the 2 of a refused script, and the log must show that the program did start.
  auto result = session.run("launch\ndown 10 10\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.errors.find("session.script ended after line 2 while the program was still running"),
      std::string::npos)
      << result.errors;
  EXPECT_NE(result.log.find("start \\Program Files\\Vitrelo\\Vitrelo.exe"), std::string::npos) << result.log;
}

// std::system returns a wait status, not an exit code, so it has to be unpacked. The result is -1
// when the shell did not exit normally. For a pipeline the shell reports the status of the last
// command, which here is the tool and not printf.
int exit_code_of(const std::string& command)
{
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard input is read twice, the second time from a copy when it is a
// pipe; a folder cannot be read at all.
TEST(DeviceTool, ReadsTheScriptFromStandardInput)
{
  Session session("standard-input");
  std::string tool = std::string(VITRELO_DEVICE_EXE) + " --device " + session.deviceFolder().string();
  std::string errors = session.file("stderr.txt").string();
  // The doubled backslashes leave \n for printf to turn into line ends. Each run's 2> empties the
  // error file first, so the second check cannot match text of the first run.
  EXPECT_EQ(exit_code_of("printf 'launch\\ndown 10 10\\n' | " + tool + " 2>" + errors), 3);
  EXPECT_NE(testenv::readText(errors).find("the script on standard input ended after line 2"), std::string::npos)
      << testenv::readText(errors);
  EXPECT_EQ(exit_code_of(tool + " <" + session.folder().string() + " 2>" + errors), 2);
  EXPECT_NE(testenv::readText(errors).find("cannot read the script on standard input: Is a directory"),
      std::string::npos)
      << testenv::readText(errors);
}

// The script is read as it runs: a long session takes no more memory than a short one.
TEST(DeviceTool, ALongSessionTakesNoMoreMemoryThanAShortOne)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine, so memory is measured without it";
#endif
  // Each pass adds two lines, so `lines` counts the key and wait lines without the launch and
  // deactivate around them: 2000 gives 1000 pairs.
  auto session_of = [](int lines) {
    std::string script = "launch\n";
    for (int line = 0; line < lines; line += 2)
      script += "key LEFT\nwait 1\n";
    return script + "deactivate\n";
  };
  Session session("long-session");
  auto short_run = session.run(session_of(2000));
  auto long_run = session.run(session_of(200000));
  ASSERT_EQ(short_run.exitCode, 0) << short_run.errors;
  ASSERT_EQ(long_run.exitCode, 0) << long_run.errors;
  // The long run has 198,000 more lines but only 4096 kB more to spend, about 21 bytes a line.
  // Keeping an event for each line would soon exceed that.
  EXPECT_LT(long_run.maxResidentKb, short_run.maxResidentKb + 4096)
      << short_run.maxResidentKb << " kB for 2,000 lines, " << long_run.maxResidentKb << " kB for 200,000";
}

using DeviceToolOnFullStorage = testenv::FullStorage;

// The log is what tests read: one that cannot be written fails the run. The
// registry cannot be saved either, which the device says once.
TEST_F(DeviceToolOnFullStorage, SaysWhatCannotBeWrittenAndFailsTheRun)
{
  Session session("full-storage");
  auto result = session.run("launch\nwait 100\ndeactivate\n",
      { "--device", (fullFolder() / "device").string(), "--log", (fullFolder() / "device.log").string() });
  EXPECT_EQ(result.exitCode, 2);
  std::string log_error = "vitrelo-device: cannot write the log " + (fullFolder() / "device.log").string()
      + ": No space left on device\n";
  EXPECT_NE(result.errors.find(log_error), std::string::npos) << result.errors;
  // The first and the last occurrence are at the same place, so the message appears exactly once.
  // The same comparison is made for the registry message below.
  EXPECT_EQ(result.errors.find(log_error), result.errors.rfind(log_error)) << result.errors;
  const std::string unsaved = "system.reg cannot be saved (No space left on device)";
  EXPECT_NE(result.errors.find(unsaved), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find(unsaved), result.errors.rfind(unsaved)) << result.errors;
}

// What the home screen must look like: the background, with the shell's
// bars over it, in the screen's colour depth.
struct HomeScreen {
  int width { 240 };
  int height { 320 };
  int depth { 16 };
  bool shell { true };
  // When this is null the background is the shell's today page, or the test pattern if there is no
  // shell. The picture is not owned and must outlive this struct.
  const device::Image* background { nullptr };
  uint32_t device_ms { 0 }; // what the clock shows
};

// Replaces the pixels of `screen` under `part`, without blending. The part must fit inside the
// screen at that place, since nothing is clipped.
void overlay(shell::PixelPicture& screen, const shell::PixelPicture& part, int left, int top)
{
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x)
      screen.pixels[size_t(top + y) * size_t(screen.width) + size_t(left + x)] = part.pixel(x, y);
  }
}

// Builds the reference picture with the shell's own painting functions in this process, to be
// compared with a shot the tool wrote. The test therefore checks how the parts are put together
// and stored, not whether the painting itself is right.
device::Image expected_home_screen(const HomeScreen& home)
{
  shell::PixelPicture screen = home.background ? shell::picture_from_image(*home.background)
      : home.shell ? shell::render_picture(home.width, home.height,
                         [&](HDC dc) { shell::paint_today_page(dc, home.width, home.height); }, home.depth)
                   : shell::test_pattern(home.width, home.height);
  // The bars go on after the background, whichever it is, so an image given with --screen is
  // covered by them too. The task bar spans the top edge; the input panel button goes where the
  // shell's layout places it.
  if (home.shell) {
    overlay(screen,
        shell::render_picture(home.width, shell::TASK_BAR_HEIGHT,
            [&](HDC dc) { shell::paint_task_bar(dc, home.width, home.device_ms); }, home.depth),
        0, 0);
    gdi::IntRect button = shell::input_panel_button_rect(home.width, home.height);
    overlay(screen,
        shell::render_picture(button.right - button.left, button.bottom - button.top,
            [](HDC dc) { shell::paint_input_panel_button(dc); }, home.depth),
        button.left, button.top);
  }
  device::Image image { home.width, home.height, {} };
  // At 16 bits a pixel keeps five bits of red and blue and six of green. Going to that format and
  // back drops the same low bits from the expected picture, so that an image with finer colours
  // can still match the shot. Colours are then split into bytes in the order red, green, blue:
  // 0x102030 becomes 10, 20, 30.
  for (uint32_t color : screen.pixels) {
    if (home.depth == 16)
      color = gdi::rgb565_to_xrgb(gdi::xrgb_to_rgb565(color));
    image.rgb.insert(image.rgb.end(), { uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color) });
  }
  return image;
}

// `home` describes the expected picture and `options` makes the tool produce it, so the two must
// agree on size, depth and shell. With `with_image` set, `home.background` must not be null: the
// test writes it to a file and adds the --screen option itself.
struct HomeCase {
  const char* name;
  HomeScreen home;
  std::vector<std::string> options;
  bool with_image;
};

TEST(DeviceTool, ShotsBeforeLaunchShowTheHomeScreen)
{
  // Each background has the exact size of the screen it is used on, as the tool refuses an image
  // of another size.
  const device::Image background = testenv::patternImage(240, 320, 7);
  const device::Image large_background = testenv::patternImage(320, 240, 8);
  const HomeCase cases[] = {
    { "today-16", { 240, 320, 16, true }, {}, false },
    { "today-32", { 240, 320, 32, true }, { "--depth", "32" }, false },
    { "image-under-shell", { 240, 320, 16, true, &background }, {}, true },
    { "pattern-no-shell", { 240, 320, 32, false }, { "--no-shell", "--depth", "32" }, false },
    { "image-no-shell", { 320, 240, 16, false, &large_background }, { "--no-shell", "--size", "320x240" }, true },
  };
  for (const HomeCase& test : cases) {
    SCOPED_TRACE(test.name);
    Session session(std::string("home-") + test.name);
    std::vector<std::string> options = test.options;
    if (test.with_image) {
      ASSERT_EQ(device::write_png_file(*test.home.background, session.file("background.png")), "");
      options.insert(options.end(), { "--screen", session.file("background.png").string() });
    }
    // Both shots come before the launch, so they show the home screen alone. The launch and
    // deactivate after them let the run end with exit code 0.
    auto result = session.run("shot home.png\nshot home.bmp\nlaunch\ndeactivate\n", options);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    device::Image expected = expected_home_screen(test.home);
    EXPECT_EQ(testenv::compareScreens(session.shot("home.png"), expected), "");
    EXPECT_EQ(testenv::compareScreens(session.shot("home.bmp"), expected), "");
  }
}

// Sets the command line of a hardware button's key in the session's device.
void assign_button(const Session& session, int button, const std::u16string& command)
{
  // Configures the device inside the test process on the session's folder, so that the registry
  // calls below work on the device the tool will use. Call it before session.run.
  device::DeviceConfig config;
  config.shell = false;
  config.folder = session.deviceFolder();
  device::configure(config);
  // The button's digit ends the key's name, so button 2 is Keys\40C2. Only one digit fits this
  // way.
  std::u16string path = u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C" + std::u16string(1, char16_t(u'0' + button));
  HKEY key = NULL;
  // A failed ASSERT leaves this function only; the calling test would go on without the
  // assignment.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL),
      ERROR_SUCCESS);
  // The null name sets the key's default value. The size is in bytes and includes the terminating
  // zero, hence one more character than the string has, times two.
  RegSetValueExW(key, NULL, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
      DWORD((command.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

TEST(DeviceTool, AButtonStartsTheProgramOnceAndThenASecondInstance)
{
  Session session("buttons");
  assign_button(session, 2, u"\"\\program files\\VITRELO\\Vitrelo.exe\" -x");
  // Button 3 names an unknown program and starts nothing. The first button 2 starts Vitrelo, the
  // second starts a second instance that exits while the first still runs, and deactivate ends the
  // first. The last button 2 finds a program that already ran. The assigned path differs in case
  // from the one in the log, so it must be matched without regard to case.
  auto result = session.run("button 3\nbutton 2\nbutton 2\ndeactivate\nbutton 2\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  testenv::expectLinesInOrder(result.log,
      { "button 3 pressed: runs \"\\Windows\\inbox.exe\", a program this device does not know",
          "button 2 pressed: runs \"\"\\program files\\VITRELO\\Vitrelo.exe\" -x\"",
          "start \\Program Files\\Vitrelo\\Vitrelo.exe, command line \"-x\"",
          "button 2 pressed: runs", "start \\Program Files\\Vitrelo\\Vitrelo.exe (second instance)",
          "exit \\Program Files\\Vitrelo\\Vitrelo.exe (second instance), exit code 0",
          "exit \\Program Files\\Vitrelo\\Vitrelo.exe, exit code 0",
          "button 2 pressed: runs \"\"\\program files\\VITRELO\\Vitrelo.exe\" -x\", which already ran" });
}

TEST(DeviceTool, WithoutALaunchingButtonTheProgramNeverRuns)
{
  Session session("no-program");
  auto result = session.run("button 1\nwait 60000\nshot home.png\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // The blank after "start" belongs to the searched text: a start entry in the log has the
  // program's path after it.
  EXPECT_EQ(result.log.find("start "), std::string::npos) << result.log;
  EXPECT_NE(result.log.find("60000 ms: the script ended; the program did not run"), std::string::npos) << result.log;
  // A minute later the clock shows 9:01.
  HomeScreen home;
  home.device_ms = 60000;
  EXPECT_EQ(testenv::compareScreens(session.shot("home.png"), expected_home_screen(home)), "");
}

}
