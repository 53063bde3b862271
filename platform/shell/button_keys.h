// The shell's hardware application buttons: button N (1 to 5) runs the
// command line held by the default value of HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Shell\Keys\40C<N>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

constexpr int HARDWARE_BUTTON_COUNT = 5;

// The key's path for button 1..5.
std::u16string button_key_path(int button);

// The command line of the button's key, or none when the key or its string
// default value is missing.
std::optional<std::u16string> button_command(int button);

// Creates the keys a fresh device has (a command line, "ResetCmd" and
// "Name"), leaving every key that exists as it is.
void create_default_button_keys();

// The path of the program that the command line runs: the quoted text, or
// unquoted up to the blank after a name ending in ".exe" (paths may hold
// blanks), or up to the first blank.
std::u16string_view program_of(std::u16string_view command_line);

// When the command line runs this program (its path compared without regard
// to case, quoted or not), the arguments after the path; otherwise none.
std::optional<std::u16string> arguments_if_runs(std::u16string_view command_line, std::u16string_view program_path);

}
