// Processes as the window system sees them, the device's pending-message
// pump, and the reset between devices.
#include "platform/user/activation.h"
#include "platform/user/hot_keys.h"
#include "platform/user/input.h"
#include "platform/user/input_state.h"
#include "platform/user/invalidation.h"
#include "platform/user/message_queue.h"
#include "platform/user/retrieval.h"
#include "platform/user/timers.h"
#include "platform/user/window_class.h"
#include "platform/user/window_ops.h"
#include "platform/user/window_tree.h"

namespace user {
namespace {

int& process_slot()
{
  static int process = 0;
  return process;
}

HWND first_window_of(int process)
{
  return tree().find_in_paint_order(
      [&](HWND, const Window& window) { return window.process == process && !window.destroying; });
}

}

void set_current_process(int process) { process_slot() = process; }

int current_process() { return process_slot(); }

// The process's queue goes with it: its messages posted to no window, its
// quit request and its timers without a window.
// The process's code is gone: its windows go without a message reaching
// their procedures, as when a program on the handheld exits.
void destroy_process_windows(int process)
{
  if (process != 0)
    tree().for_each([process](HWND, Window& window) {
      if (window.process == process)
        window.procedure = nullptr;
    });
  while (HWND window = first_window_of(process))
    destroy_window(window);
  if (process != 0) {
    queue().purge_thread_messages();
    timers().remove_window(nullptr);
    release_hot_keys(process);
  }
}

HWND main_window_of(int process)
{
  HWND main = nullptr;
  uint64_t earliest = 0;
  for (HWND handle : tree().top_level()) {
    Window* window = tree().find(handle);
    if (window && window->process == process && (!main || window->serial < earliest)) {
      main = handle;
      earliest = window->serial;
    }
  }
  return main;
}

// A window that leaves its update region after WM_PAINT is validated, so
// that the loop ends.
void dispatch_pending()
{
  MSG msg;
  MessageFilter any;
  while (retrieve(&msg, any, Removal::Remove, QuitAndTimers::Exclude)) {
    DispatchMessageW(&msg);
    if (msg.message != WM_PAINT)
      continue;
    if (Window* window = tree().find(msg.hwnd))
      validate(*window, nullptr);
  }
}

void reset()
{
  reset_activation(true);
  while (!tree().top_level().empty()) {
    HWND window = tree().top_level().front();
    destroy_window(window);
    tree().unlink(window); // in case it was already being destroyed
  }
  classes().clear();
  queue().clear();
  timers().clear();
  clear_hot_keys();
  reset_input();
  reset_activation(false);
  set_current_process(0);
}

}
