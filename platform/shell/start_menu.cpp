/*
 * Runs the Start menu as one pop-up window at a time, from opening through the tap that picks an
 * entry to closing. Opening creates the window as the shell's, stores its handle, shows it and
 * takes the capture. Stylus messages then go through on_stylus, which highlights the entry under
 * the stylus and on the lift closes the menu and calls the entry's start function. The handle, the
 * highlight and the tracking flag sit in one shared state that close_start_menu clears, while the
 * installed program starter stays across openings.
 */
#include "platform/shell/start_menu.h"

#include "platform/controls/controls.h"
#include "platform/controls/look.h"
#include "platform/shell/layout.h"
#include "platform/user/input.h"
#include "platform/user/message_decode.h"

#include <array>
#include <string>

namespace shell {
namespace {

constexpr const WCHAR* START_MENU_CLASS = u"ShellStartMenu";
constexpr int MENU_WIDTH = 120;
constexpr int ENTRY_HEIGHT = 22;
constexpr int FRAME = 1;
constexpr int TEXT_LEFT = 8;
constexpr int SHELL_PROCESS = 0;
constexpr int NO_ENTRY = -1;

void start_program();
void start_help();

struct Entry {
  const WCHAR* name;
  void (*start)();
};

constexpr std::array<Entry, 2> ENTRIES { {
    { u"Vitrelo", start_program },
    { u"Vitrelo Help", start_help },
} };

struct StartMenu {
  HWND window { nullptr };
  bool tracking { false }; // the stylus went down on an entry
  int pressed { NO_ENTRY }; // the entry under it then
  std::function<void()> starter;
};

StartMenu& menu()
{
  static StartMenu instance;
  return instance;
}

void start_program()
{
  // Calling an empty std::function would throw std::bad_function_call.
  if (menu().starter)
    menu().starter();
}

// The help viewer on the program's page, as the program itself opens it.
void start_help()
{
  std::u16string command_line = u"file:Vitrelo.htm";
  PROCESS_INFORMATION process {};
  if (CreateProcessW(u"\\Windows\\PegHelp.exe", command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
          nullptr, &process)) {
    // Closing the handles does not end the viewer; they are just not needed here.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

RECT entry_client_rect(int entry)
{
  // Entry 1 starts at 1 + 1 * 22 = 23 and ends at 45, in a menu 46 high, so the last row is left
  // to the frame.
  int top = FRAME + entry * ENTRY_HEIGHT;
  return RECT { FRAME, top, MENU_WIDTH - FRAME, top + ENTRY_HEIGHT };
}

int entry_at(POINT position)
{
  int x = position.x, y = position.y;
  for (int entry = 0; entry < int(ENTRIES.size()); ++entry) {
    RECT rect = entry_client_rect(entry);
    // Right and bottom edges are outside, so row 23 belongs to entry 1 alone and the frame to no
    // entry.
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
      return entry;
  }
  return NO_ENTRY;
}

void paint_menu(HWND window)
{
  controls::ControlPaint painting(window, controls::font_or_system(nullptr));
  HDC dc = painting.dc();
  controls::fill(dc, painting.client(), controls::COLORS.window);
  controls::frame(dc, painting.client(), controls::COLORS.frame, FRAME);
  for (int entry = 0; entry < int(ENTRIES.size()); ++entry) {
    RECT rect = entry_client_rect(entry);
    bool pressed = entry == menu().pressed;
    if (pressed)
      controls::fill(dc, rect, controls::COLORS.selection);
    SetTextColor(dc, pressed ? controls::COLORS.selected_text : controls::COLORS.text);
    RECT text = rect;
    text.left += TEXT_LEFT;
    DrawTextW(dc, ENTRIES[entry].name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void set_pressed(HWND window, int entry)
{
  if (menu().pressed == entry)
    return;
  menu().pressed = entry;
  InvalidateRect(window, nullptr, FALSE);
}

// A tap outside the entries closes the menu and goes no further; the lift
// that ends the tap which opened it only ends that tap.
void on_stylus(HWND window, user::Stylus stylus, POINT position)
{
  int entry = entry_at(position);
  if (stylus == user::Stylus::Down) {
    if (entry == NO_ENTRY) {
      close_start_menu();
      return;
    }
    // Set only by a press on an entry. The lift of the tap that opened the menu finds it false and
    // passes through all three branches without effect.
    menu().tracking = true;
    set_pressed(window, entry);
  } else if (stylus == user::Stylus::Move) {
    if (menu().tracking)
      set_pressed(window, entry);
  } else if (menu().tracking) {
    // Lifted off the entries: nothing is chosen, and the menu closes.
    close_start_menu();
    // The menu is closed before the start function runs; entry is a local, so it survives the
    // reset of the state.
    if (entry != NO_ENTRY)
      ENTRIES[entry].start();
  }
}

LRESULT CALLBACK start_menu_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT:
    paint_menu(window);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    // Messages for a window that is not the current menu are dropped. The result of stylus_of is
    // used without a test, so a message may be listed above only if it has a stylus value.
    if (window == menu().window)
      on_stylus(window, *user::stylus_of(message), user::point_of(lParam));
    return 0;
  case WM_CLOSE:
    if (window == menu().window)
      close_start_menu();
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

}

void set_program_starter(std::function<void()> start) { menu().starter = std::move(start); }

bool on_start_button(int x, int y) { return x >= 0 && x < START_BUTTON_WIDTH && y >= 0 && y < TASK_BAR_HEIGHT; }

// The window may have been destroyed without close_start_menu; IsWindow makes such a leftover
// handle count as closed.
HWND start_menu_window() { return IsWindow(menu().window) ? menu().window : nullptr; }

void open_start_menu()
{
  if (start_menu_window()) {
    close_start_menu();
    return;
  }
  int previous_process = user::current_process();
  user::set_current_process(SHELL_PROCESS);
  controls::register_class(START_MENU_CLASS, start_menu_procedure);
  int height = 2 * FRAME + int(ENTRIES.size()) * ENTRY_HEIGHT;
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, START_MENU_CLASS, u"", WS_POPUP, 0,
      TASK_BAR_HEIGHT, MENU_WIDTH, height, nullptr, nullptr, nullptr, nullptr);
  user::set_current_process(previous_process);
  if (!window)
    return;
  // Stored before the capture is taken, as the procedure ignores stylus messages while the handle
  // differs.
  menu().window = window;
  // SW_SHOWNA shows the menu without activating it, so the active window stays active.
  ShowWindow(window, SW_SHOWNA);
  UpdateWindow(window);
  SetCapture(window);
}

void close_start_menu()
{
  HWND window = start_menu_window();
  // The state is cleared before the capture is released and the window destroyed, so messages sent
  // to the procedure meanwhile no longer match menu().window and cannot close the menu a second
  // time.
  menu().window = nullptr;
  menu().tracking = false;
  menu().pressed = NO_ENTRY;
  if (!window)
    return;
  if (GetCapture() == window)
    ReleaseCapture();
  DestroyWindow(window);
}

RECT start_menu_entry_rect(int entry)
{
  RECT rect = entry_client_rect(entry);
  rect.top += TASK_BAR_HEIGHT;
  rect.bottom += TASK_BAR_HEIGHT;
  return rect;
}

}
