/*
 * Checks CreateProcessW and CloseHandle against an emulated device whose help viewer,
 * \Windows\PegHelp.exe, is the one program these tests expect to start. Each test gets a fresh
 * device folder and an event log that keeps its records in memory. A start therefore shows up
 * twice: in the return value with its last error, and as log lines in the order they were made.
 * The last test also changes the device configuration and the environment, and follows a page as
 * far as a script that acts as the browser.
 */
#include "platform/device/event_log.h"
#include "platform/win32.h"
#include "tests/support/program_env.h"
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the device recorded, one string a record.
class RecordingLog final : public device::EventLog {
public:
  // Both kinds of record go into the same vector, so a test can check their order as well as their
  // text. A start becomes one line, such as "start \Windows\PegHelp.exe [file:Vitrelo.htm]".
  void program_started(std::u16string_view path, std::u16string_view command_line) override
  {
    // Each UTF-16 unit is narrowed to one char, which keeps the text intact only while it is
    // ASCII, as the paths and command lines here are.
    lines.push_back("start " + std::string(path.begin(), path.end()) + " [" + std::string(command_line.begin(), command_line.end()) + "]");
  }
  void note(std::string_view text) override { lines.push_back(std::string(text)); }
  std::vector<std::string> lines;
};

// Sets an environment variable for one test, and puts the old value back.
class ScopedEnv {
public:
  // The name is kept as a pointer, so it must outlive the object; the callers pass string
  // literals. A null value unsets the variable, which differs from setting it to an empty string.
  ScopedEnv(const char* name, const char* value) : m_name(name)
  {
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer that getenv returned. A variable that did not exist leaves m_old empty, and the
    // destructor then unsets it again.
    if (const char* old = std::getenv(name))
      m_old = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class Processes : public testing::Test {
protected:
  void SetUp() override
  {
    m_folder = testenv::freshDevice();
    // The device gets a bare pointer to a member of the fixture. TearDown takes it back before
    // m_log is destroyed, so the device is not left with a dangling log.
    device::set_event_log(&m_log);
  }
  void TearDown() override { device::set_event_log(nullptr); }

  // The command line is taken by value because CreateProcessW wants a writable buffer. An empty
  // string is passed on as a null pointer, so a test that needs an empty but non-null command line
  // must call CreateProcessW itself.
  BOOL start(const char16_t* application, std::u16string commandLine, PROCESS_INFORMATION* info = nullptr)
  {
    return CreateProcessW(application, commandLine.empty() ? nullptr : commandLine.data(), nullptr, nullptr, FALSE, 0,
        nullptr, nullptr, nullptr, info);
  }

  fs::path m_folder;
  RecordingLog m_log;
};

TEST_F(Processes, TheHelpViewerStartsAndEveryStartIsLogged)
{
  std::ofstream(m_folder / "Windows" / "Other.htm") << "<p>other</p>";
  const std::string shows = "help viewer: shows \\Windows\\";
  const std::string noBrowser = " on the device's screen";
  // The log field holds the complete expected record, so an extra or a reordered line fails the
  // case too.
  struct Case {
    const char16_t* application;
    std::u16string commandLine;
    std::vector<std::string> log;
  };
  // The spellings must all lead to the same program: another case, no folder or extension, a
  // quoted path inside the command line, and a path with "..". The log then shows the canonical
  // path and only the arguments. For "file:other.HTM#Lens-page" the viewer's note names Other.htm,
  // as the file is spelled on disk, without the fragment. A missing page changes the note but not
  // the success of the start.
  const Case cases[] = {
    { u"\\Windows\\PegHelp.exe", u"file:Vitrelo.htm",
        { "start \\Windows\\PegHelp.exe [file:Vitrelo.htm]", shows + "Vitrelo.htm" + noBrowser } },
    { u"\\WINDOWS\\peghelp.EXE", u"file:other.HTM#Lens-page",
        { "start \\Windows\\PegHelp.exe [file:other.HTM#Lens-page]", shows + "Other.htm" + noBrowser } },
    { u"PegHelp", u"file:Vitrelo.htm",
        { "start \\Windows\\PegHelp.exe [file:Vitrelo.htm]", shows + "Vitrelo.htm" + noBrowser } },
    { nullptr, u"\"\\Windows\\PegHelp.exe\" file:Vitrelo.htm",
        { "start \\Windows\\PegHelp.exe [file:Vitrelo.htm]", shows + "Vitrelo.htm" + noBrowser } },
    { nullptr, u"\\Windows\\..\\Windows\\PegHelp.exe file:Vitrelo.htm",
        { "start \\Windows\\PegHelp.exe [file:Vitrelo.htm]", shows + "Vitrelo.htm" + noBrowser } },
    { u"\\Windows\\PegHelp.exe", u"file:Missing.htm",
        { "start \\Windows\\PegHelp.exe [file:Missing.htm]", "help viewer: \\Windows\\Missing.htm does not exist" } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine.begin(), c.commandLine.end()));
    m_log.lines.clear();
    // A marker that a successful start has to overwrite with 0; without it a call that never
    // touched the last error could pass.
    SetLastError(12345);
    EXPECT_TRUE(start(c.application, c.commandLine));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(m_log.lines, c.log);
  }
}

// Only a plain name of an .htm page, so the viewer never shows anything
// outside \Windows; the viewer itself still starts, as on the device.
TEST_F(Processes, TheHelpViewerShowsOnlyPagesOfWindows)
{
  // The page really exists, so the first two command lines are refused for the form of their name
  // and not because the file is missing.
  std::ofstream(m_folder / "My Documents" / "page.htm") << "<p>mine</p>";
  const char16_t* commandLines[] = {
    u"file:..\\My Documents\\page.htm",
    u"file:/My Documents/page.htm",
    u"file:\\Windows\\Vitrelo.htm",
    u"file:Vitrelo.txt",
    u"file:.htm",
    u"file:Vitrelo.htm#a b",
    u"file:Vitrelo.htm\n0 ms: exit",
    u"Vitrelo.htm",
    u"",
  };
  for (const char16_t* commandLine : commandLines) {
    // A writable copy goes straight to CreateProcessW instead of through start(), which would turn
    // the empty last entry into a null pointer.
    std::u16string text = commandLine;
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    m_log.lines.clear();
    EXPECT_TRUE(CreateProcessW(u"\\Windows\\PegHelp.exe", text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
        nullptr, nullptr));
    ASSERT_EQ(m_log.lines.size(), 2u);
    EXPECT_NE(m_log.lines[1].find("names no help page in \\Windows"), std::string::npos) << m_log.lines[1];
    // One command line contains a line break followed by text that looks like another record. The
    // refusal must not repeat that break, so that one note stays one line.
    EXPECT_EQ(m_log.lines[1].find('\n'), std::string::npos);
  }
}

TEST_F(Processes, UnknownProgramsDoNotRun)
{
  const char16_t* programs[] = {
    u"\\Windows\\calc.exe",
    u"\\Windows\\PegHelp.exe.lnk",
    u"\\My Documents\\PegHelp.exe",
    u"/bin/sh",
    u"\\Windows\\Peg*.exe",
    u"",
  };
  for (const char16_t* program : programs) {
    std::u16string text = program;
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    m_log.lines.clear();
    // Filled with non-zero values, so the checks for null and 0 below prove that a failed start
    // clears the structure.
    PROCESS_INFORMATION info { HANDLE(1), HANDLE(1), 1, 1 };
    SetLastError(0);
    EXPECT_FALSE(start(program, u"file:Vitrelo.htm", &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_EQ(info.dwProcessId, 0u);
    ASSERT_EQ(m_log.lines.size(), 1u);
    EXPECT_NE(m_log.lines[0].find("nothing started"), std::string::npos);
  }
  // With neither an application nor a command line there is nothing to look up, so the error is a
  // bad parameter. The empty but non-null application in the loop above counts as a program that
  // was not found.
  SetLastError(0);
  EXPECT_FALSE(start(nullptr, u""));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Processes, ProcessAndThreadHandlesAreClosedOnce)
{
  PROCESS_INFORMATION first {}, second {};
  ASSERT_TRUE(start(u"\\Windows\\PegHelp.exe", u"file:Vitrelo.htm", &first));
  ASSERT_TRUE(start(u"\\Windows\\PegHelp.exe", u"file:Vitrelo.htm", &second));
  EXPECT_NE(first.dwProcessId, second.dwProcessId);
  EXPECT_NE(first.dwProcessId, first.dwThreadId);
  // Process and thread handles are separate and each is closed on its own. A second close of the
  // same handle has to fail with ERROR_INVALID_HANDLE.
  for (HANDLE handle : { first.hProcess, first.hThread, second.hProcess, second.hThread }) {
    EXPECT_NE(handle, nullptr);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  }
}

// xdg-open stands in for the host's browser: a fake one on PATH records its
// arguments and ends with the code the case gives. It is started only when
// the device asks for it and a display exists, with the page's host path as
// a file URL, never through a shell; a start that fails is reported in the
// log and on standard error, never as shown.
TEST_F(Processes, TheHostBrowserOpensThePageAndAFailedStartIsReported)
{
  // The two folders stand beside the device folder, not in it, and take their names from it. One
  // holds the fake xdg-open, the other stays empty to play a host without one.
  fs::path bin = m_folder.parent_path() / (m_folder.filename().string() + "-bin");
  fs::path empty = m_folder.parent_path() / (m_folder.filename().string() + "-empty");
  fs::create_directories(bin);
  fs::create_directories(empty);
  fs::path record = bin / "arguments.txt";
  // The script writes one argument a line, so a URL split in two or an additional argument would
  // show in the comparison. It appends, so a second start would show as well.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record.string()
                                  << "'\nexit ${FAKE_BROWSER_EXIT:-0}\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // Unset for the whole test, so DISPLAY alone decides in each case whether there is a display.
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  const std::string cannot = "help viewer: the host's browser cannot show \\Windows\\Vitrelo.htm: ";
  // The URL carries the absolute host path in the spelling on disk, although the command line says
  // vitrelo.htm, and keeps the fragment that the notes leave out. The line break at the end comes
  // from the script's printf.
  const std::string url = "file://" + (fs::absolute(m_folder) / "Windows" / "Vitrelo.htm").string() + "#zoom\n";

  struct Case {
    const char* name;
    bool window, browser;
    const char* display;
    fs::path path;        // PATH: where xdg-open is looked for
    const char* exitCode; // the fake xdg-open's
    std::vector<std::string> notes; // after the start
    bool started;         // xdg-open ran and got the URL
    bool onStandardError; // the last note also went there
  };
  const std::string onScreen = "help viewer: shows \\Windows\\Vitrelo.htm on the device's screen";
  // An empty DISPLAY counts as unset. In "browser fails" the script did run and got the URL, so
  // started is true, yet exit code 3 makes the start a failure that also goes to standard error.
  const Case cases[] = {
    { "window only", true, false, ":7", bin, "0", { onScreen }, false, false },
    { "window and browser", true, true, ":7", bin, "0",
        { onScreen, "help viewer: opened \\Windows\\Vitrelo.htm in the host's browser" }, true, false },
    { "browser only", false, true, ":7", bin, "0", { "help viewer: opened \\Windows\\Vitrelo.htm in the host's browser" },
        true, false },
    { "browser fails", false, true, ":7", bin, "3", { cannot + "xdg-open ended with exit code 3" }, true, true },
    { "no xdg-open", true, true, ":7", empty, "0",
        { onScreen, cannot + "xdg-open could not be started (No such file or directory)" }, false, true },
    { "no display", false, true, "", bin, "0",
        { cannot + "no display ($DISPLAY and $WAYLAND_DISPLAY are unset)" }, false, true },
    { "neither", false, false, ":7", bin, "0",
        { "help viewer: \\Windows\\Vitrelo.htm is shown nowhere (this device has neither the viewer's window nor the "
          "host's browser)" },
        false, false },
  };
  device::DeviceConfig config = device::config();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.help_window = c.window;
    config.host_browser = c.browser;
    device::configure(config);
    ScopedEnv searchPath("PATH", c.path.c_str());
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv exitCode("FAKE_BROWSER_EXIT", c.exitCode);
    // The script appends to this file, so a record left by the case before would be taken for this
    // one's.
    fs::remove(record);
    m_log.lines.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(start(u"\\Windows\\PegHelp.exe", u"file:vitrelo.htm#zoom"));
    std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(m_log.lines.empty());
    // The first line is the start itself and is skipped; the check above makes sure it exists
    // before begin() + 1 is formed.
    EXPECT_EQ(std::vector<std::string>(m_log.lines.begin() + 1, m_log.lines.end()), c.notes);
    EXPECT_EQ(errors, c.onStandardError ? c.notes.back() + "\n" : "");
    std::string got;
    // The script may still be writing when the start returns, so the file is polled every 10 ms,
    // up to 500 times or about five seconds, until it has text.
    for (int i = 0; c.started && i < 500 && got.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      got = testenv::readText(record);
    }
    EXPECT_EQ(got, c.started ? url : "");
  }
}

}
