// How the device delivers input and shell actions to the window system.
#pragma once

#include "platform/win32/types.h"

namespace user {

enum class StylusAction { Down, Move, Up };

// The stylus at screen point (x, y): the window under it (or the window that
// holds the capture) gets WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP with
// the point in its own coordinates, queued as input.
void inject_stylus(StylusAction action, int x, int y);

// A key goes down or up: queued as WM_KEYDOWN / WM_KEYUP for the window that
// has the focus (the active window when none has it). The key state is kept
// for GetKeyState and GetAsyncKeyState.
void inject_key(UINT virtual_key, bool down);

// A character typed: queued as WM_CHAR for the window that has the focus.
void inject_char(WCHAR ch);

// Another window takes the activation, as when the user switches programs.
void activate_window(HWND window);

// The process that creates windows from now on: 0 is the device's shell,
// anything else a program. Ending a program destroys its windows.
void set_current_process(int process);
int current_process();
// Runs as `process` while it lives, then as the process before.
class AsProcess {
public:
  explicit AsProcess(int process)
      : m_previous(current_process())
  {
    set_current_process(process);
  }
  ~AsProcess() { set_current_process(m_previous); }
  AsProcess(const AsProcess&) = delete;
  AsProcess& operator=(const AsProcess&) = delete;

private:
  int m_previous;
};
void destroy_process_windows(int process);
// The first top-level window the process created that still exists, or none.
HWND main_window_of(int process);

// Delivers every pending message (sent, posted, paint) of the shell's windows
// without waiting; the device calls it while no program's loop runs.
void dispatch_pending();

// Destroys every window and forgets every class (the device is being replaced).
void reset();

}
