/*
 * Checks how device scripts are read, from text in memory and from a file. Tables of good and bad
 * lines go through parse_script, which yields either events with their line numbers or one error
 * with the line, its text and the reason. ScriptFile is used in two steps: check() goes through
 * the whole file, then next() hands out one event at a time, reading the file anew, so a fault can
 * still turn up in the second step.
 */
#include "tools/vitrelo-device/script.h"
#include "tools/vitrelo-device/script_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using device_tool::Event;
using device_tool::EventKind;
using device_tool::KeyModifier;
using device_tool::parse_script;

struct GoodLine {
  const char* line;
  EventKind kind;
  // Checks the fields the line sets.
  void (*check)(const Event& event);
};

// Commands and key names are accepted in either case. A single character after `key` is the key
// itself, so "5" is the digit key 0x35, while "05" is the number 5. Numbers may be decimal or
// start with 0x. Text to type becomes UTF-16, so the four-byte character in the second `type` line
// takes two units. Limits are tested at their last good value, such as 65535 and 2147483647.
const GoodLine GOOD_LINES[] = {
  { "launch", EventKind::Launch, [](const Event&) {} },
  { "down 0 65535", EventKind::StylusDown, [](const Event& e) { EXPECT_EQ(e.x, 0); EXPECT_EQ(e.y, 65535); } },
  { "  move\t12   34  # trailing comment", EventKind::StylusMove,
      [](const Event& e) { EXPECT_EQ(e.x, 12); EXPECT_EQ(e.y, 34); } },
  { "UP", EventKind::StylusUp, [](const Event&) {} },
  { "hold 500", EventKind::Hold, [](const Event& e) { EXPECT_EQ(e.milliseconds, 500u); } },
  { "wait 0", EventKind::Wait, [](const Event& e) { EXPECT_EQ(e.milliseconds, 0u); } },
  { "wait 2147483647", EventKind::Wait, [](const Event& e) { EXPECT_EQ(e.milliseconds, 2147483647u); } },
  { "key RETURN", EventKind::Key, [](const Event& e) { EXPECT_EQ(e.virtual_key, 0x0Du); } },
  { "key escape", EventKind::Key, [](const Event& e) { EXPECT_EQ(e.virtual_key, 0x1Bu); } },
  { "key a", EventKind::Key, [](const Event& e) { EXPECT_EQ(e.virtual_key, uint32_t('A')); } },
  { "key 5", EventKind::Key, [](const Event& e) { EXPECT_EQ(e.virtual_key, uint32_t('5')); } },
  { "key 05", EventKind::Key, [](const Event& e) { EXPECT_EQ(e.virtual_key, 5u); } },
  { "key 0xC1", EventKind::Key, [](const Event& e) { EXPECT_EQ(e.virtual_key, 0xC1u); } },
  { "key ctrl+Q", EventKind::Key,
      [](const Event& e) {
        EXPECT_EQ(e.virtual_key, uint32_t('Q'));
        EXPECT_EQ(e.modifier, KeyModifier::Control);
      } },
  { "key LEFT", EventKind::Key, [](const Event& e) { EXPECT_EQ(e.modifier, KeyModifier::None); } },
  // The text is the rest of the line, '#' and blanks included.
  { "type a # b ", EventKind::Type, [](const Event& e) { EXPECT_EQ(e.text, u"a # b "); } },
  { "type \xC3\xA9\xF0\x9F\x98\x80", EventKind::Type, [](const Event& e) { EXPECT_EQ(e.text, u"\u00E9\U0001F600"); } },
  { "button 5", EventKind::Button, [](const Event& e) { EXPECT_EQ(e.button, 5); } },
  { "command 40003", EventKind::Command, [](const Event& e) { EXPECT_EQ(e.command_id, 40003u); } },
  { "command 0xFFFF", EventKind::Command, [](const Event& e) { EXPECT_EQ(e.command_id, 0xFFFFu); } },
  { "deactivate", EventKind::Deactivate, [](const Event&) {} },
  { "HELP", EventKind::Help, [](const Event&) {} },
  { "shot out/My Shot.PNG", EventKind::Shot, [](const Event& e) { EXPECT_EQ(e.file, "out/My Shot.PNG"); } },
  { "shot a.bmp # the screen", EventKind::Shot, [](const Event& e) { EXPECT_EQ(e.file, "a.bmp"); } },
};

TEST(ScriptParser, ParsesEachKindOfLine)
{
  for (const GoodLine& good : GOOD_LINES) {
    SCOPED_TRACE(good.line);
    // A comment and a blank line come first, so the line under test is number 3. It ends with a
    // carriage return and line feed, which must not become part of a file name or typed text.
    auto script = parse_script(std::string("# a comment\n\n") + good.line + "\r\n");
    ASSERT_FALSE(script.error) << script.error->reason;
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, good.kind);
    EXPECT_EQ(script.events[0].line, 3);
    good.check(script.events[0]);
  }
}

struct BadLine {
  const char* line;
  const char* reason; // a part of the message
};

// The counterparts of the limits above: 65536 and 2147483648 are each one too many. Signs and
// fractions are refused too, not cut down to a number.
const BadLine BAD_LINES[] = {
  { "jump 1 2", "unknown command 'jump'" },
  { "launch now", "no arguments" },
  { "down 10", "two coordinates" },
  { "down 10 20 30", "two coordinates" },
  { "down -1 5", "0 to 65535" },
  { "move 65536 0", "0 to 65535" },
  { "move 1.5 2", "0 to 65535" },
  { "hold", "milliseconds" },
  { "wait 2147483648", "milliseconds" },
  { "wait +5", "milliseconds" },
  { "key", "one key name" },
  { "key F13", "unknown key" },
  { "key 255", "unknown key" },
  { "key ctrl+", "unknown key" },
  { "type", "text to type" },
  { "type \xC3", "UTF-8" },
  { "type \xED\xA0\x80", "UTF-8" }, // an encoded surrogate
  { "button 0", "1 to 5" },
  { "button 6", "1 to 5" },
  { "command 65536", "0 to 65535" },
  { "command", "0 to 65535" },
  { "shot", "file name" },
  { "shot screen.jpg", ".png or .bmp" },
};

TEST(ScriptParser, RefusesMalformedLinesNamingTheLine)
{
  for (const BadLine& bad : BAD_LINES) {
    SCOPED_TRACE(bad.line);
    // The bad line stands between two good ones, so its number must be 2, and the error must quote
    // it unchanged.
    auto script = parse_script(std::string("launch\n") + bad.line + "\nup\n");
    ASSERT_TRUE(script.error);
    EXPECT_EQ(script.error->line, 2);
    EXPECT_EQ(script.error->text, bad.line);
    EXPECT_NE(script.error->reason.find(bad.reason), std::string::npos) << script.error->reason;
  }
}

TEST(ScriptParser, LaunchesOnceAndKeepsLineNumbers)
{
  auto twice = parse_script("launch\n# again\nlaunch\n");
  ASSERT_TRUE(twice.error);
  EXPECT_EQ(twice.error->line, 3);
  EXPECT_NE(twice.error->reason.find("line 1"), std::string::npos);

  auto script = parse_script("  # heading\nshot a.png\n\n   \nlaunch\ndown 1 2");
  ASSERT_FALSE(script.error);
  ASSERT_EQ(script.events.size(), 3u);
  EXPECT_EQ(script.events[0].line, 2);
  EXPECT_EQ(script.events[1].line, 5);
  EXPECT_EQ(script.events[2].line, 6); // the last line needs no line end
  EXPECT_TRUE(parse_script("").events.empty());
}

}

namespace {

// Replaces any file of that name. Binary mode keeps the line ends as given, and the temporary
// stream closes at the end of its statement, so the text is on disk before the path is returned.
std::filesystem::path scriptPath(const std::string& name, const std::string& text)
{
  std::filesystem::path folder = std::filesystem::path(VITRELO_TEST_TMP) / "script_file";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << text;
  return folder / name;
}

// The file is read again as it runs: what changed since the check shows then.
TEST(ScriptFile, ChecksTheWholeScriptThenReadsItAgainLineByLine)
{
  std::filesystem::path path = scriptPath("again.script", "down 1 2\n\n# note\nbutton 2\nup");
  device_tool::ScriptFile script(path.string(), { 240, 320 });
  ASSERT_TRUE(script.check());
  // There is no launch line here: the button line is enough for the script to count as one that
  // starts the program.
  EXPECT_TRUE(script.starts_program());
  std::vector<int> lines;
  // next() returns nothing both at the end and on an error, so error() has to be asked afterwards
  // to tell the two apart.
  while (std::optional<Event> event = script.next())
    lines.push_back(event->line);
  EXPECT_EQ(lines, (std::vector<int> { 1, 4, 5 }));
  EXPECT_FALSE(script.error());

  device_tool::ScriptFile changed(path.string(), { 240, 320 });
  ASSERT_TRUE(changed.check());
  // The file changes after a check that passed. Its first line is still good and gives an event;
  // the second has x = 240, one past the last column, and is refused when it is read.
  std::ofstream(path, std::ios::binary) << "down 1 2\ndown 240 0\n";
  ASSERT_TRUE(changed.next());
  EXPECT_FALSE(changed.next());
  ASSERT_TRUE(changed.error());
  EXPECT_EQ(changed.error()->line, 2);
  EXPECT_EQ(changed.error()->reason, "the point 240,0 is outside the 240x320 screen");
}

}
