// SHGetAppKeyAssoc on the desktop: the hardware buttons' command lines are
// the default values of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys\40C1
// to 40C5, as on the handheld. The first button whose command runs a program
// of the given file name (compared without regard to case, folders ignored)
// answers its virtual key, 0xC1 to 0xC5; none answers 0.
#include "platform/win32.h"

#include <string>
#include <string_view>

namespace {

constexpr int BUTTON_COUNT = 5;
constexpr BYTE FIRST_BUTTON_KEY = 0xC1;

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool ends_with_exe(std::wstring_view text)
{
  return text.size() >= 4 && CompareStringOrdinal(text.data() + text.size() - 4, 4, L".exe", 4, TRUE) == CSTR_EQUAL;
}

// The program a command line runs: a quoted path, or the text up to the
// first ".exe" that ends a word, or the first word.
std::wstring_view program_of(std::wstring_view line)
{
  while (!line.empty() && is_blank(line.front()))
    line.remove_prefix(1);
  if (!line.empty() && line.front() == L'"') {
    line.remove_prefix(1);
    return line.substr(0, line.find(L'"'));
  }
  for (size_t end = 4; end <= line.size(); ++end) {
    if ((end == line.size() || is_blank(line[end])) && ends_with_exe(line.substr(0, end)))
      return line.substr(0, end);
  }
  return line.substr(0, line.find_first_of(L" \t"));
}

std::wstring_view file_name_of(std::wstring_view path)
{
  size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

bool same_name(std::wstring_view a, std::wstring_view b)
{
  return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring button_command(int button)
{
  std::wstring path = L"SOFTWARE\\Microsoft\\Shell\\Keys\\40C" + std::wstring(1, wchar_t(L'0' + button));
  wchar_t data[MAX_PATH * 2] = {};
  DWORD size = sizeof(data) - sizeof(wchar_t);
  DWORD type = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), NULL, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type,
          data, &size)
      != ERROR_SUCCESS)
    return {};
  return data;
}

}

BYTE WINAPI SHGetAppKeyAssoc(LPCWSTR ptszApp)
{
  if (!ptszApp)
    return 0;
  std::wstring_view wanted = file_name_of(ptszApp);
  if (wanted.empty())
    return 0;
  for (int button = 1; button <= BUTTON_COUNT; ++button) {
    std::wstring command = button_command(button);
    if (!command.empty() && same_name(file_name_of(program_of(command)), wanted))
      return BYTE(FIRST_BUTTON_KEY + button - 1);
  }
  return 0;
}
