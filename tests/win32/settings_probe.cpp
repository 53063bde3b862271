// settings-probe: the program's own settings and Control-page code (linked
// from settings/, with the port) run on the desktop's registry, for the
// checks under Wine. Installed as ...\VitreloProbe\Vitrelo.exe so that its
// module path names the program. For each argument N (0 to 4) in turn it
// loads the settings, chooses hardware button N and applies the choice as
// the Control page does; then it writes to report.txt beside itself:
//   key XX        what SHGetAppKeyAssoc answers for Vitrelo.exe, in hex
//   name N TEXT   the "Name" of each button's key, as the page lists them
// Exit codes: 0 done, 2 a bad argument or no report.
#include "platform/win32.h"

#include "app/app_state.h"
#include "lens/lens_state.h"
#include "settings/control_page.h"
#include "settings/settings.h"

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::wstring report_path()
{
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(NULL, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"report.txt";
}

}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
  AppState.instance = instance;
  LensState.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  LensState.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) {
    int button = arguments[i][0] - L'0';
    if (button < 0 || button >= BUTTON_COUNT || arguments[i][1]) {
      LocalFree(arguments);
      return 2;
    }
    LoadSettings();
    LensSettings.button = button;
    ApplyButtonChoice();
    RegCloseKey(AppState.settingsKey);
    AppState.settingsKey = NULL;
  }
  LocalFree(arguments);
  FILE* report = _wfopen(report_path().c_str(), L"w");
  if (!report)
    return 2;
  std::fprintf(report, "key %02X\n", unsigned(SHGetAppKeyAssoc(L"Vitrelo.exe")));
  for (int button = 0; button < BUTTON_COUNT; ++button) {
    ButtonNameBuffer name;
    if (ReadButtonName(BUTTON_KEY_PATHS[button], name))
      std::fprintf(report, "name %d %ls\n", button, reinterpret_cast<wchar_t*>(name));
  }
  std::fclose(report);
  return 0;
}
