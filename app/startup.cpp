/*
 * Starts the program, runs its message loop and switches between full-screen mode and the shell's
 * layout. The screen is copied first; then StartInstance either hands over to a running instance
 * or creates the window, whose WM_CREATE handler fills in the menu bar and shell handles used from
 * then on. QuitLens ends the loop by posting the quit message.
 */
#include "app/startup.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "lens/lens_state.h"
#include "lens/snapshot.h"
#include "res/resource.h"
#include "settings/settings.h"

AppStateRecord AppState;

namespace {

constexpr int NAME_BUFFER_LENGTH = 100;

}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand)
{
  HDC screenDC = GetDC(NULL);
  LensState.screenWidth = GetDeviceCaps(screenDC, HORZRES);
  LensState.screenHeight = GetDeviceCaps(screenDC, VERTRES);
  // Taken before the main window is created, so that the window is not part of the picture.
  TakeSnapshot(screenDC);
  ReleaseDC(NULL, screenDC);

  if (!StartInstance(instance, showCommand))
    return 0;

  HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  MSG msg {};
  while (GetMessageW(&msg, NULL, 0, 0)) {
    if (!TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return int(msg.wParam);
}

BOOL StartInstance(HINSTANCE instance, int showCommand)
{
  AppState.instance = instance;
  WCHAR className[NAME_BUFFER_LENGTH] = {};
  WCHAR title[NAME_BUFFER_LENGTH] = {};
  LoadStringW(instance, IDS_CLASS_NAME, className, NAME_BUFFER_LENGTH);
  LoadStringW(instance, IDS_TITLE, title, NAME_BUFFER_LENGTH);

  if (HWND running = FindWindowW(className, title)) {
    // Setting the lowest bit of the handle also brings forward the windows that the running
    // instance's window owns, such as an open dialog.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
    return FALSE;
  }

  RegisterMainClass(instance, className);
  HWND window = CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
      CW_USEDEFAULT, NULL, NULL, instance, NULL);
  if (!window)
    return FALSE;
  // Has to be stored before UpdateWindow below, which sends WM_PAINT straight to the window
  // procedure: OnPaint enters full-screen mode through this handle.
  AppState.mainWindow = window;

  // The rectangle's right and bottom edges are passed as width and height.
  RECT rect {};
  GetWindowRect(window, &rect);
  rect.bottom -= MENU_BAR_HEIGHT;
  if (AppState.menuBar)
    MoveWindow(window, rect.left, rect.top, rect.right, rect.bottom, FALSE);

  LoadSettings();
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return TRUE;
}

void RegisterMainClass(HINSTANCE instance, LPCWSTR className)
{
  WNDCLASSW windowClass {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VITRELO));
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
}

void EnterFullScreen()
{
  SHFullScreen(AppState.mainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
  MoveWindow(AppState.mainWindow, 0, 0, LensState.screenWidth, LensState.screenHeight, TRUE);
}

// The band between the task bar and the menu bar; again the rectangle's
// right and bottom edges are passed as width and height.
void LeaveFullScreen()
{
  // The handle is stored after CreateWindowExW returns, so exit steps that run during creation
  // find none here.
  if (!AppState.mainWindow)
    return;
  RECT rect {};
  GetWindowRect(AppState.mainWindow, &rect);
  SHFullScreen(AppState.mainWindow, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
  if (AppState.taskBar)
    ShowWindow(AppState.taskBar, SW_SHOW);
  // From full screen on 240 by 320 the window goes to (0, 26) with width 240 and height 320 - 52 =
  // 268, which leaves 26 rows free above and below it.
  MoveWindow(AppState.mainWindow, rect.left, rect.top + MENU_BAR_HEIGHT, rect.right, rect.bottom - 2 * MENU_BAR_HEIGHT,
      TRUE);
}

void FindShellWindows()
{
  AppState.inputPanelButton = FindWindowW(TEXT("MS_SIPBUTTON"), NULL);
  AppState.taskBar = FindWindowW(TEXT("HHTaskBar"), NULL);
}

void QuitLens()
{
  AppState.exiting = 1;
  ReleaseSnapshot();
  if (AppState.menuBar)
    DestroyWindow(AppState.menuBar);
  LeaveFullScreen();
  PostQuitMessage(0);
}
