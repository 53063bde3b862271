// The help viewer's window on the device: where it lies, scrolling, links,
// and pages that are not what a help page should be.
#include "tests/support/program_env.h"

#include "platform/device/event_log.h"
#include "platform/shell/dialog_caption.h"
#include "platform/shell/help_links.h"
#include "platform/shell/help_window.h"
#include "platform/user/input.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using shell::HelpLink;

TEST(HelpLinks, StayInWindowsOrLeadOutside)
{
  struct Case {
    const char* href;
    HelpLink::Kind kind;
    std::u16string page;
    std::string fragment;
  };
  // A page must lie directly in \Windows: subfolders and ".." lead outside, even where the path
  // might come back. Scheme and folder match in any case and with either slash. A fragment is
  // split off only for the page already shown; for another page it stays part of the page's name.
  const Case cases[] = {
    { "#lens", HelpLink::Kind::SamePage, u"", "lens" },
    { "Second.htm", HelpLink::Kind::WindowsPage, u"Second.htm", "" },
    { "Second.htm#part", HelpLink::Kind::WindowsPage, u"Second.htm#part", "" },
    { "FILE:second.htm", HelpLink::Kind::WindowsPage, u"second.htm", "" },
    { "\\Windows\\Second.htm", HelpLink::Kind::WindowsPage, u"Second.htm", "" },
    { "file:/WINDOWS/Second.htm", HelpLink::Kind::WindowsPage, u"Second.htm", "" },
    { "http://example.com/", HelpLink::Kind::Outside, u"", "" },
    { "https:Second.htm", HelpLink::Kind::Outside, u"", "" },
    { "javascript:alert(1)", HelpLink::Kind::Outside, u"", "" },
    { "file:///etc/passwd", HelpLink::Kind::Outside, u"", "" },
    { "file:\\My Documents\\page.htm", HelpLink::Kind::Outside, u"", "" },
    { "..\\My Documents\\page.htm", HelpLink::Kind::Outside, u"", "" },
    { "\\Windows\\..\\page.htm", HelpLink::Kind::Outside, u"", "" },
    { "\\Windows\\sub\\page.htm", HelpLink::Kind::Outside, u"", "" },
    { "..", HelpLink::Kind::Outside, u"", "" },
    { "", HelpLink::Kind::Outside, u"", "" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    HelpLink link = shell::resolve_help_link(c.href);
    EXPECT_EQ(link.kind, c.kind);
    EXPECT_EQ(link.page, c.page);
    EXPECT_EQ(link.fragment, c.fragment);
  }
}

// Collects the notes so that a test can compare what the viewer said. Each text is copied, since a
// view need not outlive the call.
class NoteLog final : public device::EventLog {
public:
  void program_started(std::u16string_view, std::u16string_view) override { }
  void note(std::string_view text) override { notes.push_back(std::string(text)); }
  std::vector<std::string> notes;
};

class HelpViewer : public testing::Test {
protected:
  void SetUp() override
  {
    // The returned folder stands for the device's file system: a file written to its Windows
    // folder is what the viewer finds under \Windows.
    m_folder = testenv::freshDevice({ 240, 320, device::ScreenFormat::Rgb565, true });
    device::set_event_log(&m_log);
  }
  // Detaches the log before the fixture destroys it, as the device keeps only its address.
  void TearDown() override { device::set_event_log(nullptr); }

  void page(const std::string& name, const std::string& html)
  {
    // The temporary stream closes at the end of the statement, so the page is complete before the
    // viewer opens it. Binary mode keeps odd bytes as given.
    std::ofstream(m_folder / "Windows" / name, std::ios::binary) << html;
  }
  // Takes the string by value because CreateProcessW wants a command line it may write to.
  void open(std::u16string commandLine)
  {
    CreateProcessW(u"\\Windows\\PegHelp.exe", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
        nullptr, nullptr);
    user::dispatch_pending();
  }
  static void tap(int x, int y)
  {
    user::inject_stylus(user::StylusAction::Down, x, y);
    user::inject_stylus(user::StylusAction::Up, x, y);
    user::dispatch_pending();
  }
  // Passes through the middle on the way, so the viewer sees a movement in steps: from 250 to 150
  // it goes by 200, and the view moves down by 100 in all.
  static void drag(int x, int from, int to)
  {
    user::inject_stylus(user::StylusAction::Down, x, from);
    user::inject_stylus(user::StylusAction::Move, x, (from + to) / 2);
    user::inject_stylus(user::StylusAction::Move, x, to);
    user::inject_stylus(user::StylusAction::Up, x, to);
    user::dispatch_pending();
  }
  static void key(UINT code)
  {
    user::inject_key(code, true);
    user::inject_key(code, false);
    user::dispatch_pending();
  }
  static std::u16string title()
  {
    WCHAR text[64] {};
    GetWindowTextW(shell::help_window(), text, 64);
    return text;
  }

  fs::path m_folder;
  NoteLog m_log;
};

TEST_F(HelpViewer, ShowsThePageBelowTheTaskBarWithItsTitleAndClosesWithOk)
{
  page("One.htm", "<title>Page one</title><p>one</p>");
  open(u"file:One.htm");
  HWND window = shell::help_window();
  ASSERT_NE(window, nullptr);
  RECT place {};
  GetWindowRect(window, &place);
  EXPECT_EQ(place.left, 0);
  // The top 26 pixels belong to the task bar, which leaves 320 - 26 = 294 for the page, the height
  // that the scrolling test counts with.
  EXPECT_EQ(place.top, 26);
  EXPECT_EQ(place.right, 240);
  EXPECT_EQ(place.bottom, 320);
  EXPECT_EQ(title(), u"Page one");
  EXPECT_EQ(GetActiveWindow(), window);
  ASSERT_NE(shell::dialog_caption_of(window), nullptr);

  // A second start shows its page in the same window.
  page("Two.htm", "<p>no title</p>");
  open(u"file:Two.htm");
  EXPECT_EQ(shell::help_window(), window);
  // A page without a title must not keep the previous page's; the window falls back to "Help".
  EXPECT_EQ(title(), u"Help");

  tap(240 - 17, 13); // the caption's OK
  EXPECT_EQ(shell::help_window(), nullptr);
  EXPECT_FALSE(IsWindow(window));
}

// A page 1000 pixels high in a window 294 high: the view moves a line a
// key, as far as the stylus is dragged, and never past either end.
TEST_F(HelpViewer, ScrollsByKeysAndDragWithinThePage)
{
  page("Tall.htm", "<body style=\"margin:0\"><div style=\"height:1000px\">tall</div><p id=\"end\">end</p></body>");
  open(u"file:Tall.htm");
  ASSERT_NE(shell::help_window(), nullptr);
  key(VK_UP);
  EXPECT_EQ(shell::help_scroll_position(), 0);
  key(VK_DOWN);
  key(VK_DOWN);
  // A line is 18 pixels, so two keys give 36 and one back gives 18. The key before them did
  // nothing, as the view was at the top.
  EXPECT_EQ(shell::help_scroll_position(), 36);
  key(VK_UP);
  EXPECT_EQ(shell::help_scroll_position(), 18);
  drag(100, 250, 150);
  EXPECT_EQ(shell::help_scroll_position(), 118);
  drag(100, 100, 200);
  EXPECT_EQ(shell::help_scroll_position(), 18);
  // Four drags of 270 pixels add up to 1080, more than this page can scroll, so the view ends at
  // the bottom whatever the height of the last paragraph.
  drag(100, 300, 30);
  drag(100, 300, 30);
  drag(100, 300, 30);
  drag(100, 300, 30);
  int bottom = shell::help_scroll_position();
  key(VK_DOWN);
  EXPECT_EQ(shell::help_scroll_position(), bottom);
  // The paragraph below the block of 1000 pixels adds to the page's height, so the end lies beyond
  // 706.
  EXPECT_GT(bottom, 1000 - 294);
  key(VK_HOME);
  EXPECT_EQ(shell::help_scroll_position(), 0);
  key(VK_END);
  EXPECT_EQ(shell::help_scroll_position(), bottom);

  // A topic in the command line opens the page there.
  open(u"file:Tall.htm#end");
  EXPECT_EQ(shell::help_scroll_position(), bottom);
}

// Each link a block 30 pixels high, one under the other from the top.
TEST_F(HelpViewer, FollowsLinksToWindowsPagesAndRefusesOthers)
{
  // The order matters: a link's index gives its place on the page, and the cases refer to links by
  // that index.
  const char* hrefs[] = { "Second.htm", "http://example.com/", "file:\\My Documents\\Mine.htm", "Missing.htm",
    "..\\Windows\\Second.htm", "#far" };
  std::string links = "<title>First</title><body style=\"margin:0\">";
  for (const char* href : hrefs)
    links += std::string("<a style=\"display:block;height:30px\" href=\"") + href + "\">link</a>";
  links += "<div style=\"height:1000px\"></div><p id=\"far\">far</p>";
  page("First.htm", links);
  page("Second.htm", "<title>Second</title><a href=\"First.htm\">back</a>");
  // This page exists, so its refusal comes from where it lies and not from a missing file.
  std::ofstream(m_folder / "My Documents" / "Mine.htm") << "<title>Mine</title>";

  struct Case {
    int link;
    std::string note; // "" : none
    std::u16string title;
  };
  // The refused links come first because they leave the first page on show; the one that works is
  // last, as it replaces the page the other taps aim at.
  const Case cases[] = {
    { 1, "help viewer: refuses the link \"http://example.com/\": it leads outside \\Windows", u"First" },
    { 2, "help viewer: refuses the link \"file:\\My Documents\\Mine.htm\": it leads outside \\Windows", u"First" },
    { 3, "help viewer: refuses the link \"Missing.htm\": \\Windows\\Missing.htm does not exist", u"First" },
    { 4, "help viewer: refuses the link \"..\\Windows\\Second.htm\": it leads outside \\Windows", u"First" },
    { 0, "help viewer: shows \\Windows\\Second.htm on the device's screen", u"Second" },
  };
  open(u"file:First.htm");
  for (const Case& c : cases) {
    SCOPED_TRACE(hrefs[c.link]);
    // Leaves only the notes caused by this tap to compare, without those from opening the page or
    // from earlier cases.
    m_log.notes.clear();
    // Aims at the middle of the link's block: link 3 is tapped at 26 + 90 + 15 = 131.
    tap(100, 26 + 30 * c.link + 15);
    EXPECT_EQ(m_log.notes, (c.note.empty() ? std::vector<std::string>() : std::vector<std::string> { c.note }));
    EXPECT_EQ(title(), c.title);
  }
  // Back on the first page, a place in it.
  tap(12, 26 + 14);
  EXPECT_EQ(title(), u"First");
  EXPECT_EQ(shell::help_scroll_position(), 0);
  tap(100, 26 + 30 * 5 + 15); // "#far": the topic is near the end, so the view goes as far as it can
  int far = shell::help_scroll_position();
  EXPECT_GT(far, 0);
  key(VK_END);
  // The end key changes nothing, which shows that the jump to the topic had already stopped at the
  // last possible position.
  EXPECT_EQ(shell::help_scroll_position(), far);
  EXPECT_EQ(title(), u"First");
}

// Whatever a page holds, the viewer lays it out, draws it, scrolls it and
// follows its links without failing.
TEST_F(HelpViewer, SurvivesPagesThatAreNotHelpPages)
{
  // Three elements per round nest 9000 deep, far over the limit of 256 named in the last check.
  std::string deep;
  for (int i = 0; i < 3000; ++i)
    deep += "<div><ul><li>";
  std::string table = "<table>";
  for (int i = 0; i < 50; ++i)
    table += "<tr><td colspan=\"100000\" rowspan=\"-3\">x</td><td>" + std::string(i, 'y') + "</td>";
  // The deep page has to stay at index 4, since the last check looks for Odd4.htm. The second page
  // starts with a zero byte, so its length of 12 is given; without it the string would be empty.
  const std::string pages[] = {
    "",
    std::string("\0\1\2\xff\xfe<p>\xc3(\xe2\x82", 12),
    "<p>unclosed <b><i><u><a href=",
    "<html><head><title></title><title>" + std::string(5000, 'T') + "</title></head>",
    deep,
    table,
    std::string(200000, 'w'),
    "<p style=\"font-size:100000px;line-height:-5;border:9999999px solid red;margin:-99999px\">big</p>",
    "<div style=\"width:2147483647px;height:2147483647px;padding:2147483647px\">wide</div>",
    "<style>@import url(http://example.com/a.css); * { display: table-cell; float: left; position: absolute; }"
    " :not(:not(:not(*))) { content: \"x\"; }</style><p>styled</p>",
    "<ol start=\"-5\" type=\"A\"><li>a<li>b<ol><li>c</ol></ol><ul style=\"list-style:circle\"><li>d</ul>",
    "<img src=\"http://example.com/x.png\" width=\"-1\" height=\"99999999\"><img src=\"\">",
    "<a href=\"\">empty</a><a>none</a><a href=\"#\">hash</a><a href=\"" + std::string(100000, 'h') + "\">long</a>",
    "<script>while(1){}</script><style>body{background:url(javascript:1)}</style><p>text</p>",
  };
  int index = 0;
  for (const std::string& html : pages) {
    SCOPED_TRACE(index);
    page("Odd" + std::to_string(index) + ".htm", html);
    std::string name = "file:Odd" + std::to_string(index) + ".htm";
    // Widening character by character is enough here because the name is plain ASCII.
    open(std::u16string(name.begin(), name.end()));
    ++index;
    HWND window = shell::help_window();
    ASSERT_NE(window, nullptr);
    // Forces the whole window to be drawn again, so that painting is exercised for each page.
    InvalidateRect(window, nullptr, FALSE);
    user::dispatch_pending();
    key(VK_END);
    drag(100, 100, 200);
    // The taps may land on a link and change the page, so the window is asked for afresh
    // afterwards.
    tap(20, 40);
    tap(100, 200);
    EXPECT_TRUE(IsWindow(shell::help_window()));
  }
  // Nesting that would take the engine minutes is refused, and said.
  EXPECT_NE(std::find(m_log.notes.begin(), m_log.notes.end(),
                "help viewer: \\Windows\\Odd4.htm cannot be shown: its elements nest more than 256 deep"),
      m_log.notes.end());
}

}
