/*
 * Ties the device's buttons to command lines kept in the registry, and takes those command lines
 * apart. create_default_button_keys writes the starting values and button_command reads one back;
 * SHGetAppKeyAssoc goes through the buttons, cuts the program out of each command with program_of
 * and compares file names. Nothing is cached, so a change in the registry counts from the next
 * call.
 */
#include "platform/shell/button_keys.h"

#include "platform/core/api_boundary.h"
#include "platform/core/unique_handle.h"
#include "platform/kernel/wide_string.h"
#include "platform/win32/registry.h"
#include "platform/win32/shell.h"

#include <vector>

namespace shell {
namespace {

using UniqueKey = platform::UniqueHandle<HKEY, RegCloseKey>;

struct DefaultButton {
  const char16_t* name;
  const char16_t* command;
};

// Indexed by button number less one, since buttons count from 1.
constexpr DefaultButton DEFAULT_BUTTONS[HARDWARE_BUTTON_COUNT] = {
  { u"Button 1", u"\\Windows\\calendar.exe" },
  { u"Button 2", u"\\Windows\\contacts.exe" },
  { u"Button 3", u"\\Windows\\inbox.exe" },
  { u"Button 4", u"\\Windows\\tasks.exe" },
  { u"Button 5", u"\\Windows\\notes.exe" },
};

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

bool starts_with_ignoring_case(std::u16string_view text, std::u16string_view prefix)
{
  return text.size() >= prefix.size() && kernel::equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::u16string_view skip_blanks(std::u16string_view text)
{
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  return text;
}

// The size written includes the terminator, so text must be followed by a null in memory. The
// string literals passed here are; a view cut from the middle of a string would not be.
void set_string(HKEY key, const char16_t* name, std::u16string_view text)
{
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
      DWORD((text.size() + 1) * sizeof(char16_t)));
}

}

std::u16string button_key_path(int button)
{
  // The number becomes a single character, so this works for one digit only: button 3 gives a path
  // ending in "40C3".
  return u"SOFTWARE\\Microsoft\\Shell\\Keys\\40C" + std::u16string(1, char16_t(u'0' + button));
}

std::optional<std::u16string> button_command(int button)
{
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, button_key_path(button).c_str(), 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  std::optional<std::u16string> command;
  // The first query fetches only the type and the size in bytes; a value that is not a string
  // counts as no command.
  if (RegQueryValueExW(key.get(), NULL, NULL, &type, NULL, &size) == ERROR_SUCCESS
      && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // One element more than the value needs, zero-filled, so the text ends in a null even when the
    // stored data lacks one. The copy below stops at the first null.
    std::vector<char16_t> data(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key.get(), NULL, NULL, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS)
      command = std::u16string(data.data());
  }
  return command;
}

void create_default_button_keys()
{
  for (int button = 1; button <= HARDWARE_BUTTON_COUNT; ++button) {
    std::u16string path = button_key_path(button);
    UniqueKey key;
    // A key that opens is left alone even if it has no default value, so a button that was cleared
    // on purpose stays cleared.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.receive()) == ERROR_SUCCESS)
      continue;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
            key.receive(), NULL)
        != ERROR_SUCCESS)
      continue;
    const DefaultButton& defaults = DEFAULT_BUTTONS[button - 1];
    set_string(key.get(), NULL, defaults.command);
    set_string(key.get(), u"ResetCmd", defaults.command);
    set_string(key.get(), u"Name", defaults.name);
  }
}

std::u16string_view program_of(std::u16string_view command_line)
{
  std::u16string_view rest = skip_blanks(command_line);
  if (!rest.empty() && rest.front() == u'"') {
    rest.remove_prefix(1);
    // Without a closing quote find gives npos, and the whole rest is taken as the path.
    return rest.substr(0, rest.find(u'"'));
  }
  constexpr std::u16string_view EXTENSION = u".exe";
  // Looks for the first ".exe" that is followed by a blank or the end. "\My Files\a.exe /s" gives
  // "\My Files\a.exe", while in "a.exe.exe" the first ".exe" is passed over because a dot follows
  // it.
  for (size_t end = EXTENSION.size(); end <= rest.size(); ++end) {
    bool at_word_end = end == rest.size() || is_blank(rest[end]);
    if (at_word_end && kernel::equal_ignoring_case(rest.substr(end - EXTENSION.size(), EXTENSION.size()), EXTENSION))
      return rest.substr(0, end);
  }
  size_t blank = rest.find_first_of(u" \t");
  return rest.substr(0, blank);
}

std::optional<std::u16string> arguments_if_runs(std::u16string_view command_line, std::u16string_view program_path)
{
  std::u16string_view rest = skip_blanks(command_line);
  bool quoted = !rest.empty() && rest.front() == u'"';
  if (quoted)
    rest.remove_prefix(1);
  if (!starts_with_ignoring_case(rest, program_path))
    return std::nullopt;
  rest.remove_prefix(program_path.size());
  if (quoted) {
    if (rest.empty() || rest.front() != u'"')
      return std::nullopt;
    rest.remove_prefix(1);
  }
  // The path must end where the program's name ends: "\Windows\notes.exe2" does not run
  // "\Windows\notes.exe".
  if (!rest.empty() && !is_blank(rest.front()))
    return std::nullopt;
  return std::u16string(skip_blanks(rest));
}

}

namespace {

std::u16string_view file_name(std::u16string_view path)
{
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}

// Folders are ignored on both sides, so programs of the same name in different places match alike.
// The lowest matching button wins and is returned as 0xC1 to 0xC5; 0 means none.
BYTE SHGetAppKeyAssoc(LPCWSTR ptszApp)
try {
  std::u16string_view wanted = file_name(kernel::wide_view(ptszApp));
  if (wanted.empty())
    return 0;
  for (int button = 1; button <= shell::HARDWARE_BUTTON_COUNT; ++button) {
    std::optional<std::u16string> command = shell::button_command(button);
    if (command && kernel::equal_ignoring_case(file_name(shell::program_of(*command)), wanted))
      return BYTE(0xC0 + button);
  }
  return 0;
} catch (...) {
  return platform::api_failure<BYTE>(0);
}
