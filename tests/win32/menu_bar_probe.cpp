// menu-bar-probe: the port's SHCreateMenuBar over Vitrelo's own resources
// (the probe is linked with them), for the checks under Wine. It makes a
// window and its menu bar, gives it tooltips (the handheld's TB_SETTOOLTIPS),
// the three images and three buttons as the program does, then writes to
// the file named by its argument:
//   bar X Y W H        the bar's rectangle on the screen
//   buttons N          the number of buttons
//   button ID TEXT     the first button's command and text
//   tooltips 0|1       whether the bar has a tooltip control
//   images N           the images CommandBar_AddBitmap gave it
//   tip ID TEXT        what each button's tooltip shows
//   ready
// and, when a command reaches the window, "command ID", and ends with 0.
// Exit codes: 1 the menu bar was not made, 2 no report file was named.
#include "platform/win32.h"
#include "res/resource.h"

#include <shellapi.h>

#include <cstdio>

namespace {

FILE* report = nullptr;

LRESULT CALLBACK probe_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_COMMAND) {
    std::fprintf(report, "command %u\n", unsigned(LOWORD(wParam)));
    std::fflush(report);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void describe(HWND bar)
{
  RECT rect {};
  GetWindowRect(bar, &rect);
  std::fprintf(report, "bar %ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  std::fprintf(report, "buttons %d\n", int(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0)));
  TBBUTTON button {};
  SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button));
  wchar_t text[80] = {};
  SendMessageW(bar, TB_GETBUTTONTEXTW, button.idCommand, reinterpret_cast<LPARAM>(text));
  std::fprintf(report, "button %d %ls\n", button.idCommand, text);
  std::fprintf(report, "tooltips %d\n", SendMessageW(bar, TB_GETTOOLTIPS, 0, 0) ? 1 : 0);
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETIMAGELIST, 0, 0));
  std::fprintf(report, "images %d\n", images ? ImageList_GetImageCount(images) : 0);
  // The bar's notifications go to its hidden child, which answers tooltips.
  HWND host = GetWindow(bar, GW_CHILD);
  int count = int(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    SendMessageW(bar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button));
    NMTTDISPINFOW info {};
    info.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
    info.hdr.idFrom = UINT_PTR(button.idCommand);
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(host, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    std::fprintf(report, "tip %d %ls\n", button.idCommand, info.lpszText ? info.lpszText : L"(none)");
  }
  std::fprintf(report, "ready\n");
  std::fflush(report);
}

// As the program does: tooltips in button order (the "Tools" button's is
// its text), the image strip, three buttons naming images 0 to 2.
void add_program_buttons(HWND bar, HINSTANCE instance)
{
  LPCWSTR tips[] = { NULL, L"General Setting ", L"Capture Full Screen", L"About" };
  SendMessageW(bar, TB_SETTOOLTIPS, 4, reinterpret_cast<LPARAM>(tips));
  CommandBar_AddBitmap(bar, instance, IDB_MENU_BAR_IMAGES, 3, 16, 16);
  TBBUTTON buttons[3] = {
    { 0, IDM_OPTIONS, TBSTATE_ENABLED, BTNS_BUTTON, { 0 }, 0, -1 },
    { 1, IDM_CAPTURE, TBSTATE_ENABLED, BTNS_BUTTON, { 0 }, 0, -1 },
    { 2, IDM_ABOUT, TBSTATE_ENABLED, BTNS_BUTTON, { 0 }, 0, -1 },
  };
  SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
}

}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count == 2)
    report = _wfopen(arguments[1], L"w");
  LocalFree(arguments);
  if (!report)
    return 2;
  INITCOMMONCONTROLSEX controls { sizeof(controls), ICC_BAR_CLASSES };
  InitCommonControlsEx(&controls);
  WNDCLASSW windowClass {};
  windowClass.lpfnWndProc = probe_procedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = L"VitreloMenuBarProbe";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Probe", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL,
      NULL, instance, NULL);
  SHMENUBARINFO info {};
  info.cbSize = sizeof(info);
  info.hwndParent = window;
  info.nToolBarId = IDR_MENU_BAR;
  info.hInstRes = instance;
  if (!SHCreateMenuBar(&info) || !info.hwndMB) {
    std::fprintf(report, "failed %lu (window %p)\n", GetLastError(), static_cast<void*>(window));
    std::fclose(report);
    return 1;
  }
  add_program_buttons(info.hwndMB, instance);
  describe(info.hwndMB);
  MSG msg {};
  while (GetMessageW(&msg, NULL, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DestroyWindow(info.hwndMB);
  std::fclose(report);
  return 0;
}
