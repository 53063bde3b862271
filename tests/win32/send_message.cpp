// vitrelo-send: sends the running program a message, as another program or
// the handheld's shell could, for the checks under Wine.
//   vitrelo-send command ID   posts WM_COMMAND with that identifier
//   vitrelo-send help         sends WM_HELP (the shell's Help) with a
//                             HELPINFO for the window, waiting at most 10 s
// Exit codes: 0 sent, 1 no program's window, 2 a bad command line.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string_view>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  UINT message = 0;
  WPARAM wParam = 0;
  if (count == 3 && std::wstring_view(arguments[1]) == L"command") {
    wchar_t* end = nullptr;
    unsigned long id = std::wcstoul(arguments[2], &end, 10);
    if (*end == 0 && id <= 0xFFFF) {
      message = WM_COMMAND;
      wParam = id;
    }
  } else if (count == 2 && std::wstring_view(arguments[1]) == L"help") {
    message = WM_HELP;
  }
  LocalFree(arguments);
  if (!message)
    return 2;
  HWND window = FindWindowW(L"VITRELO", L"Vitrelo");
  if (!window)
    return 1;
  if (message == WM_COMMAND)
    return PostMessageW(window, message, wParam, 0) ? 0 : 1;
  // WM_HELP carries a pointer, so it cannot be posted to another process.
  HELPINFO help {};
  help.cbSize = sizeof(help);
  help.iContextType = HELPINFO_WINDOW;
  help.hItemHandle = window;
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help), SMTO_ABORTIFHUNG, 10000, &result)
      ? 0
      : 1;
}
