// PegHelp.exe, the help viewer on the desktop: "file:NAME.htm" opens the
// page NAME.htm installed beside the viewer (the program's folder, where
// the port puts the handheld's \Windows) in the desktop's browser.
//
// With VITRELO_HELP_LOG set to a file, the viewer appends the page's full
// path (or "error: ..." and the reason) to that file as a UTF-8 line
// instead of opening a browser or a message box, for scripted checks.
// Exit codes: 0 the page was opened, 1 it is not there or cannot be opened,
// 2 the command line names no page.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

namespace {

constexpr std::wstring_view PREFIX = L"file:";

std::wstring environment(const wchar_t* name)
{
  wchar_t value[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

void append_line(const std::wstring& file, const std::wstring& line)
{
  HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
      FILE_ATTRIBUTE_NORMAL, NULL);
  if (handle == INVALID_HANDLE_VALUE)
    return;
  std::wstring text = line + L"\n";
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), NULL, 0, NULL, NULL);
  std::string utf8(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), utf8.data(), size, NULL, NULL);
  DWORD written = 0;
  WriteFile(handle, utf8.data(), DWORD(utf8.size()), &written, NULL);
  CloseHandle(handle);
}

int fail(const std::wstring& log, int code, const std::wstring& reason)
{
  if (!log.empty())
    append_line(log, L"error: " + reason);
  else
    MessageBoxW(NULL, reason.c_str(), L"Help", MB_OK | MB_ICONERROR);
  return code;
}

// The last argument that starts with "file:", without the prefix.
std::wstring requested_page()
{
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring page;
  bool found = false;
  for (int i = 0; arguments && i < count; ++i) {
    std::wstring_view argument(arguments[i]);
    if (argument.size() > PREFIX.size()
        && CompareStringOrdinal(argument.data(), int(PREFIX.size()), PREFIX.data(), int(PREFIX.size()), TRUE)
            == CSTR_EQUAL) {
      page = std::wstring(argument.substr(PREFIX.size()));
      found = true;
    }
  }
  LocalFree(arguments);
  return found ? page : std::wstring();
}

// A page is a file name of the viewer's folder: no folders, no drive.
bool is_plain_name(const std::wstring& name)
{
  return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos && name != L"." && name != L"..";
}

std::wstring own_folder()
{
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return {};
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
  std::wstring log = environment(L"VITRELO_HELP_LOG");
  std::wstring page = requested_page();
  if (!is_plain_name(page))
    return fail(log, 2, L"Usage: PegHelp.exe file:NAME.htm (a page beside the viewer)");
  std::wstring path = own_folder() + page;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return fail(log, 1, L"The help page " + path + L" is not installed.");
  if (!log.empty()) {
    append_line(log, path);
    return 0;
  }
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(NULL, L"open", path.c_str(), NULL, NULL, SW_SHOWNORMAL));
  if (result <= 32)
    return fail(log, 1, L"No program could open " + path + L".");
  return 0;
}
