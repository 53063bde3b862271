/*
 * Reads session scripts line by line into Event records that a runner can replay.
 * LineParser::parse counts the line, skips blanks and comments, finds the keyword in a table and
 * lets that row's argument parser fill the event or return a reason. Rules that need more than the
 * line itself, a single launch and points on the screen, are checked afterwards against the
 * parser's own state. The first error is kept and no later line gives an event. parse_script does
 * this for a whole text, and EventList hands finished events out in order.
 */
#include "tools/vitrelo-device/script.h"

#include "platform/kernel/utf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace device_tool {
namespace {

// Numbers are checked against these limits as int64_t before they are narrowed to int or uint32_t,
// so the casts in the parsers lose nothing. The error messages spell the limits out and have to
// change with them.
constexpr int64_t MAX_COORDINATE = 65535;
constexpr int64_t MAX_MILLISECONDS = 2147483647;
constexpr int64_t MAX_COMMAND_ID = 65535;
constexpr int64_t MAX_VIRTUAL_KEY = 254;
constexpr int BUTTON_COUNT = 5;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text)
{
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
  // The sizes are compared first because std::equal takes its length from `a` alone. The casts to
  // uint8_t are needed since tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
    return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
  });
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix)
{
  // The size test comes first; without it the subtraction would wrap for a text shorter than the
  // suffix.
  return text.size() >= suffix.size() && equals_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// A `#` at the start or after a blank starts a comment.
std::string_view strip_comment(std::string_view text)
{
  for (size_t i = 0; i < text.size(); ++i) {
    // In `shot a#1.png # first` the first # follows a letter and stays in the name; the second
    // follows a blank and cuts the rest.
    if (text[i] == '#' && (i == 0 || is_blank(text[i - 1])))
      return text.substr(0, i);
  }
  return text;
}

// The words are views into `text`, so they are good only as long as the line is.
std::vector<std::string_view> split_words(std::string_view text)
{
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i]))
      ++i;
    size_t start = i;
    while (i < text.size() && !is_blank(text[i]))
      ++i;
    // Trailing blanks leave an empty stretch at the end, which must not count as a word: "10 20 "
    // is two words.
    if (i > start)
      words.push_back(text.substr(start, i - start));
  }
  return words;
}

enum class Radix { Decimal, DecimalOrHex };

std::optional<int64_t> parse_number(std::string_view word, int64_t minimum, int64_t maximum, Radix radix)
{
  int base = 10;
  // "0x" with nothing after it is not taken as hex; it goes on as decimal, stops at the x and is
  // refused.
  if (radix == Radix::DecimalOrHex && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  // from_chars accepts a minus sign, so without this test "-0" would pass as 0. It comes after the
  // prefix is removed and so refuses "0x-5" too.
  if (word.empty() || word[0] == '-' || word[0] == '+')
    return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size() || value < minimum || value > maximum)
    return std::nullopt;
  return value;
}

// Each argument parser fills the event or returns why it cannot.
using ArgumentParser = std::optional<std::string> (*)(std::string_view arguments, Event& event);

// Comments and outer blanks are already gone, so `up # done` arrives here empty and passes.
std::optional<std::string> parse_nothing(std::string_view arguments, Event&)
{
  if (!arguments.empty())
    return "this line takes no arguments";
  return std::nullopt;
}

// Holds the point only to the script's own range; LineParser knows the screen's size and applies
// check_on_screen later.
std::optional<std::string> parse_point(std::string_view arguments, Event& event)
{
  std::vector<std::string_view> words = split_words(arguments);
  if (words.size() != 2)
    return "expected two coordinates X Y";
  std::optional<int64_t> x = parse_number(words[0], 0, MAX_COORDINATE, Radix::Decimal);
  std::optional<int64_t> y = parse_number(words[1], 0, MAX_COORDINATE, Radix::Decimal);
  if (!x || !y)
    return "coordinates are whole numbers from 0 to 65535";
  event.x = int(*x);
  event.y = int(*y);
  return std::nullopt;
}

// The one number a line takes.
std::optional<int64_t> parse_single_number(std::string_view arguments, int64_t minimum, int64_t maximum, Radix radix)
{
  // No word, too many words and a bad number all give the same empty result, so each caller has
  // one message for them.
  std::vector<std::string_view> words = split_words(arguments);
  if (words.size() != 1)
    return std::nullopt;
  return parse_number(words[0], minimum, maximum, radix);
}

std::optional<std::string> parse_duration(std::string_view arguments, Event& event)
{
  std::optional<int64_t> ms = parse_single_number(arguments, 0, MAX_MILLISECONDS, Radix::Decimal);
  if (!ms)
    return "expected a duration in milliseconds (0 to 2147483647)";
  event.milliseconds = uint32_t(*ms);
  return std::nullopt;
}

struct NamedKey {
  std::string_view name;
  uint32_t virtual_key;
};

// Win32 virtual-key codes, which the runner passes on to user::inject_key.
constexpr NamedKey NAMED_KEYS[] = {
  { "RETURN", 0x0D }, { "LEFT", 0x25 }, { "UP", 0x26 }, { "RIGHT", 0x27 },
  { "DOWN", 0x28 }, { "TAB", 0x09 }, { "ESCAPE", 0x1B },
};

// A name, one letter or digit, or a virtual-key code of two or more digits
// (or 0x and hex digits): `key 5` is the digit key, `key 05` code 5.
std::optional<uint32_t> virtual_key_of(std::string_view name)
{
  for (const NamedKey& key : NAMED_KEYS) {
    if (equals_ignoring_case(name, key.name))
      return key.virtual_key;
  }
  // For letters and digits the virtual-key code is the upper-case ASCII character: `a` gives 0x41
  // and `5` gives 0x35.
  if (name.size() == 1 && std::isalnum(uint8_t(name[0])))
    return uint32_t(std::toupper(uint8_t(name[0])));
  if (std::optional<int64_t> code = parse_number(name, 1, MAX_VIRTUAL_KEY, Radix::DecimalOrHex))
    return uint32_t(*code);
  return std::nullopt;
}

std::optional<std::string> parse_key(std::string_view arguments, Event& event)
{
  std::vector<std::string_view> words = split_words(arguments);
  if (words.size() != 1)
    return "expected one key name";
  std::string_view name = words[0];
  constexpr std::string_view CTRL = "ctrl+";
  // The name must be longer than the prefix, so a bare "ctrl+" is looked up as a key name and
  // refused. `ctrl+c` sets the modifier and leaves "c".
  if (name.size() > CTRL.size() && equals_ignoring_case(name.substr(0, CTRL.size()), CTRL)) {
    event.modifier = KeyModifier::Control;
    name.remove_prefix(CTRL.size());
  }
  std::optional<uint32_t> key = virtual_key_of(name);
  if (!key)
    return "unknown key (RETURN, LEFT, UP, RIGHT, DOWN, TAB, ESCAPE, a letter or digit, or a virtual-key code 1 to 254)";
  event.virtual_key = *key;
  return std::nullopt;
}

// Gets the text untrimmed, so blanks at either end are typed as well. It is kept as UTF-16 because
// the runner injects it one unit at a time.
std::optional<std::string> parse_text(std::string_view arguments, Event& event)
{
  std::optional<std::u16string> text = kernel::utf8_to_utf16(arguments);
  if (!text)
    return "the text is not valid UTF-8";
  if (text->empty())
    return "expected text to type";
  event.text = std::move(*text);
  return std::nullopt;
}

std::optional<std::string> parse_button(std::string_view arguments, Event& event)
{
  std::optional<int64_t> button = parse_single_number(arguments, 1, BUTTON_COUNT, Radix::Decimal);
  if (!button)
    return "expected a hardware button number from 1 to 5";
  event.button = int(*button);
  return std::nullopt;
}

// Takes hex as well as decimal: `command 0x9C41` is 40001. The upper limit is what fits the low
// word of WM_COMMAND's WPARAM.
std::optional<std::string> parse_command(std::string_view arguments, Event& event)
{
  std::optional<int64_t> id = parse_single_number(arguments, 0, MAX_COMMAND_ID, Radix::DecimalOrHex);
  if (!id)
    return "expected a command identifier from 0 to 65535";
  event.command_id = uint32_t(*id);
  return std::nullopt;
}

// The argument is not split into words, so a file name may contain blanks. Checking the ending
// here reports a wrong one when the line is parsed, before any picture is taken.
std::optional<std::string> parse_file(std::string_view arguments, Event& event)
{
  if (arguments.empty())
    return "expected a file name";
  if (!ends_with_ignoring_case(arguments, ".png") && !ends_with_ignoring_case(arguments, ".bmp"))
    return "the file name must end in .png or .bmp";
  event.file = std::string(arguments);
  return std::nullopt;
}

enum class Comments { Stripped, PartOfText };

// One row of the script's grammar: the keyword, the event it gives, how its arguments are read,
// and whether a # in them starts a comment.
struct LineKind {
  std::string_view keyword;
  EventKind kind;
  ArgumentParser parse;
  Comments comments;
};

// A new kind of line needs a row here, handling in Runner::run_event or deliver_input, and a line
// in the tool's usage text.
constexpr LineKind LINE_KINDS[] = {
  { "launch", EventKind::Launch, parse_nothing, Comments::Stripped },
  { "down", EventKind::StylusDown, parse_point, Comments::Stripped },
  { "move", EventKind::StylusMove, parse_point, Comments::Stripped },
  { "up", EventKind::StylusUp, parse_nothing, Comments::Stripped },
  { "hold", EventKind::Hold, parse_duration, Comments::Stripped },
  { "key", EventKind::Key, parse_key, Comments::Stripped },
  { "type", EventKind::Type, parse_text, Comments::PartOfText },
  { "button", EventKind::Button, parse_button, Comments::Stripped },
  { "command", EventKind::Command, parse_command, Comments::Stripped },
  { "wait", EventKind::Wait, parse_duration, Comments::Stripped },
  { "deactivate", EventKind::Deactivate, parse_nothing, Comments::Stripped },
  { "help", EventKind::Help, parse_nothing, Comments::Stripped },
  { "shot", EventKind::Shot, parse_file, Comments::Stripped },
};

const LineKind* find_line_kind(std::string_view keyword)
{
  for (const LineKind& kind : LINE_KINDS) {
    if (equals_ignoring_case(keyword, kind.keyword))
      return &kind;
  }
  return nullptr;
}

// The words after the keyword. A `type` line keeps its text as written,
// after the one blank that ends the keyword.
std::string_view arguments_of(std::string_view rest, Comments comments)
{
  // substr(1) throws on an empty view, hence the test for a bare `type`; parse_text then refuses
  // the empty text.
  if (comments == Comments::PartOfText)
    return rest.empty() ? rest : rest.substr(1);
  return trim(strip_comment(rest));
}

// Parses one line that is neither blank nor a comment.
std::optional<std::string> parse_line(std::string_view line, Event& event)
{
  std::string_view content = line;
  // Only leading blanks go, since trailing ones may belong to the text of a `type` line.
  while (!content.empty() && is_blank(content.front()))
    content.remove_prefix(1);
  size_t keyword_end = 0;
  while (keyword_end < content.size() && !is_blank(content[keyword_end]))
    ++keyword_end;
  std::string_view keyword = content.substr(0, keyword_end);
  const LineKind* kind = find_line_kind(keyword);
  if (!kind)
    return "unknown command '" + std::string(keyword) + "'";
  event.kind = kind->kind;
  // A failing parser may leave the event partly filled; LineParser::parse then drops it.
  return kind->parse(arguments_of(content.substr(keyword_end), kind->comments), event);
}

bool is_ignored(std::string_view line)
{
  std::string_view content = trim(line);
  return content.empty() || content.front() == '#';
}

// Only down and move carry a point. Sides are exclusive: on a 240x320 screen x may be 0 to 239, so
// 240,10 is refused. Negative values were already refused by parse_number.
std::optional<std::string> check_on_screen(const Event& event, ScreenSize screen)
{
  if ((event.kind != EventKind::StylusDown && event.kind != EventKind::StylusMove)
      || (event.x < screen.width && event.y < screen.height))
    return std::nullopt;
  return "the point " + std::to_string(event.x) + "," + std::to_string(event.y) + " is outside the "
      + std::to_string(screen.width) + "x" + std::to_string(screen.height) + " screen";
}

}

LineParser::LineParser(std::optional<ScreenSize> screen)
    : m_screen(screen)
{
}

// An empty result means either a line with nothing to run or an error, so the caller has to look
// at error() to tell them apart.
std::optional<Event> LineParser::parse(std::string_view line)
{
  // Counted before anything is skipped, so blank and comment lines keep the numbers in messages
  // equal to those in the script.
  ++m_line_number;
  // In a script with CRLF line ends, `up` would otherwise be read as the unknown keyword "up\r".
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (m_error || is_ignored(line))
    return std::nullopt;
  Event event;
  event.line = m_line_number;
  std::optional<std::string> reason = parse_line(line, event);
  // Catches only a second `launch` line. Whether a button or the Start menu started the program
  // earlier shows only during the run, where Runner::launch checks again.
  if (!reason && event.kind == EventKind::Launch && m_launch_line)
    reason = "the program is launched once; line " + std::to_string(*m_launch_line) + " launched it already";
  if (!reason && m_screen)
    reason = check_on_screen(event, *m_screen);
  if (reason) {
    // Copies the line, because the view may not outlive this call while the error does.
    m_error = ScriptError { m_line_number, std::string(line), std::move(*reason) };
    return std::nullopt;
  }
  if (event.kind == EventKind::Launch)
    m_launch_line = m_line_number;
  // A button counts because it may start the program; EventList::starts_program uses the same
  // rule.
  if (event.kind == EventKind::Launch || event.kind == EventKind::Button)
    m_starts_program = true;
  return event;
}

// On an error the events of the lines before it stay in the result, beside the error.
ParsedScript parse_script(std::string_view text)
{
  ParsedScript script;
  LineParser parser;
  while (!text.empty() && !parser.error()) {
    size_t end = text.find('\n');
    std::optional<Event> event = parser.parse(text.substr(0, end));
    // The last line may lack its newline. One that has it leaves an empty rest, so "up\n" is one
    // line, not two.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (event)
      script.events.push_back(std::move(*event));
  }
  script.error = parser.error();
  return script;
}

EventList::EventList(std::vector<Event> events)
    : m_events(std::move(events))
{
}

std::optional<Event> EventList::next()
{
  if (m_next == m_events.size())
    return std::nullopt;
  // Gives a copy and leaves the list whole, so starts_program answers the same however many events
  // were taken.
  return m_events[m_next++];
}

// Runner::run asks this before taking the first event, and launches the program itself when the
// answer is no.
bool EventList::starts_program() const
{
  return std::any_of(m_events.begin(), m_events.end(), [](const Event& event) {
    return event.kind == EventKind::Launch || event.kind == EventKind::Button;
  });
}

}
