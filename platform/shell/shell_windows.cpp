/*
 * Creates the shell's windows, answers their messages and keeps their handles in one shared state.
 * create_windows fills that state, the accessors and the two refresh functions read it, and
 * forget_windows clears it. What a window needs between paints travels in its own record: the home
 * screen's picture is chosen once at creation, and the task bar notes the minute it last drew.
 * refresh_clock only invalidates; the drawing happens when WM_PAINT arrives, which repaint_windows
 * can force.
 */
#include "platform/shell/shell_windows.h"

#include "platform/device/device.h"
#include "platform/shell/clock.h"
#include "platform/shell/layout.h"
#include "platform/shell/pictures.h"
#include "platform/shell/screen_image.h"
#include "platform/shell/start_menu.h"
#include "platform/user/input.h"
#include "platform/user/window_record.h"
#include "platform/win32.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace shell {
namespace {

constexpr const WCHAR* HOME_SCREEN_CLASS = u"DesktopExplorerWindow";
constexpr const WCHAR* TASK_BAR_CLASS = u"HHTaskBar";
constexpr const WCHAR* INPUT_PANEL_BUTTON_CLASS = u"MS_SIPBUTTON";
constexpr int SHELL_PROCESS = 0;

// The shell's bars float above every program and never take the activation.
constexpr DWORD BAR_EX_STYLE = WS_EX_TOPMOST | WS_EX_NOACTIVATE;

// The shell's windows, made with the device and destroyed with it.
struct ShellState {
  HWND home_screen { NULL };
  HWND task_bar { NULL };
  HWND input_panel_button { NULL };
};

struct HomeScreen : user::WindowRecord {
  explicit HomeScreen(std::optional<PixelPicture> shown)
      : picture(std::move(shown))
  {
  }
  // Also empty with home_from_screen, where WM_PAINT returns before looking at it.
  std::optional<PixelPicture> picture; // the image or the test pattern; none: the Today page
};

struct TaskBar : user::WindowRecord {
  // Written by each WM_PAINT and compared by refresh_clock.
  uint32_t painted_minute { 0 };
};

ShellState& state()
{
  // Built on the first call and reused from then on, so handles persist between calls.
  static ShellState instance;
  return instance;
}

// Paints the window through BeginPaint and EndPaint with paint(dc).
template <typename Paint>
void paint_window(HWND window, Paint&& paint)
{
  PAINTSTRUCT paint_info {};
  // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint_info);
  paint(dc);
  EndPaint(window, &paint_info);
}

// The shell's windows last as long as the device: a WM_CLOSE that a program
// sends them is ignored; everything else is handled as by any window.
LRESULT shell_default(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // DefWindowProcW would destroy the window on WM_CLOSE and leave a dead handle in ShellState.
  return message == WM_CLOSE ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK home_screen_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT:
    // A desktop's home screen is what its screen showed: nothing to paint.
    if (device::config().home_from_screen) {
      // BeginPaint is not reached on this path, so the region must be validated here or WM_PAINT
      // would repeat endlessly.
      ValidateRect(window, NULL);
      return 0;
    }
    paint_window(window, [&](HDC dc) {
      const HomeScreen* home = user::record_of<HomeScreen>(window);
      if (home && home->picture) {
        paint_pixels(dc, *home->picture);
      } else {
        const device::DeviceConfig& config = device::config();
        paint_today_page(dc, config.width, config.height);
      }
    });
    return 0;
  case WM_ERASEBKGND:
    return 1;
  // SWP_NOACTIVATE keeps the move to the bottom from activating the window again.
  case WM_ACTIVATE:
    // Taking the activation does not lift the home screen over programs.
    if (LOWORD(wParam) != WA_INACTIVE)
      SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
  default:
    return shell_default(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK task_bar_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT: {
    RECT rect {};
    GetClientRect(window, &rect);
    // Read once, so the minute recorded and the clock drawn agree. With two readings, the minute
    // could turn between them, and refresh_clock would take an old clock for a current one.
    device::Milliseconds now = device::now_ms();
    if (TaskBar* bar = user::record_of<TaskBar>(window))
      bar->painted_minute = minute_of_day(now);
    paint_window(window, [&](HDC dc) { paint_task_bar(dc, rect.right, now); });
    return 0;
  }
  case WM_LBUTTONDOWN:
    // The casts to short keep the sign of the coordinates: 0xFFFF becomes -1, not 65535.
    if (on_start_button(short(LOWORD(lParam)), short(HIWORD(lParam))))
      open_start_menu();
    return 0;
  case WM_ERASEBKGND:
    return 1;
  default:
    return shell_default(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK input_panel_button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
  case WM_PAINT:
    paint_window(window, [](HDC dc) { paint_input_panel_button(dc); });
    return 0;
  case WM_ERASEBKGND:
    return 1;
  default:
    return shell_default(window, message, wParam, lParam);
  }
}

void register_class(const WCHAR* name, WNDPROC procedure)
{
  // Zeroed fields leave the class without a background brush; the procedures answer WM_ERASEBKGND
  // themselves.
  WNDCLASSW window_class {};
  window_class.lpfnWndProc = procedure;
  window_class.lpszClassName = name;
  RegisterClassW(&window_class);
}

HWND create_window(std::unique_ptr<user::WindowRecord> record, const WCHAR* class_name, DWORD ex_style,
    const platform::IntRect& rect)
{
  // The rectangle holds edges, so sizes are differences: top 10 and bottom 30 give a height of 20.
  HWND window = user::create_window_with_record(std::move(record), ex_style, class_name, u"", WS_POPUP | WS_VISIBLE,
      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, NULL, NULL, NULL, NULL);
  // Sends WM_PAINT before the caller has stored the handle, so paint handlers must use their
  // window argument, not state().
  UpdateWindow(window);
  return window;
}

// The screen image when there is one (a bad one is reported and replaced),
// else none with the shell (the Today page is painted), the test pattern
// without.
std::optional<PixelPicture> home_picture(const device::DeviceConfig& config)
{
  // An image takes precedence over the shell setting; after a failed read, control falls through
  // to the choices below.
  if (config.screen_image) {
    device::ImageReadResult read = read_screen_image(*config.screen_image, config.width, config.height);
    if (read)
      return picture_from_image(read.image);
    std::fprintf(stderr, "device: %s\n", read.error.c_str());
  }
  if (config.shell)
    return std::nullopt;
  return test_pattern(config.width, config.height);
}

}

void create_windows()
{
  const device::DeviceConfig& config = device::config();
  ShellState& shell = state();
  // Windows created until the restore at the end belong to the shell, whichever process was
  // current.
  int previous_process = user::current_process();
  user::set_current_process(SHELL_PROCESS);
  std::optional<PixelPicture> picture;
  if (!config.home_from_screen)
    picture = home_picture(config);
  register_class(HOME_SCREEN_CLASS, home_screen_procedure);
  shell.home_screen = create_window(std::make_unique<HomeScreen>(std::move(picture)), HOME_SCREEN_CLASS, 0,
      { 0, 0, config.width, config.height });
  // Without the shell both bar handles stay NULL, which repaint_windows skips.
  if (config.shell) {
    register_class(TASK_BAR_CLASS, task_bar_procedure);
    register_class(INPUT_PANEL_BUTTON_CLASS, input_panel_button_procedure);
    shell.task_bar = create_window(std::make_unique<TaskBar>(), TASK_BAR_CLASS, BAR_EX_STYLE,
        task_bar_rect(config.width));
    // No record: this button's painting depends on no stored value.
    shell.input_panel_button = create_window(nullptr, INPUT_PANEL_BUTTON_CLASS, BAR_EX_STYLE,
        input_panel_button_rect(config.width, config.height));
  }
  user::set_current_process(previous_process);
}

void forget_windows()
{
  close_start_menu();
  // Drops the handles without destroying windows; the accessors then return NULL until
  // create_windows runs again.
  state() = ShellState {};
}

HWND home_screen_window() { return state().home_screen; }
HWND task_bar_window() { return state().task_bar; }
HWND input_panel_button_window() { return state().input_panel_button; }

void repaint_windows()
{
  // UpdateWindow calls the window procedure directly, bypassing the message queue, and does
  // nothing where no region is invalid.
  const ShellState& shell = state();
  for (HWND window : { shell.home_screen, shell.task_bar, shell.input_panel_button })
    if (window)
      UpdateWindow(window);
}

void refresh_clock()
{
  HWND task_bar = state().task_bar;
  const TaskBar* bar = user::record_of<TaskBar>(task_bar);
  // Testing for a difference, not for a larger value, also catches the minute falling back when a
  // new day starts. Until WM_PAINT records the new minute, further calls merely invalidate again.
  if (bar && minute_of_day(device::now_ms()) != bar->painted_minute)
    InvalidateRect(task_bar, NULL, FALSE);
}

}
