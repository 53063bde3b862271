// Top-level windows of the platform, marked on their X windows so that
// another process on the same display finds them (FindWindowW) and brings
// them forward (SetForegroundWindow): the class name and the title as UTF-8
// properties, the window's handle and the process id.
#pragma once

#include "platform/device/x11/connection.h"

#include <optional>
#include <string>

namespace device::x11 {

void mark_window(Connection& connection, xcb_window_t window, const std::u16string& class_name, const std::u16string& title, uintptr_t handle,
    uint32_t process_id);

// The first marked window of a process other than `own_process` whose class
// and title match (ASCII letters in any case, as FindWindowW compares); a
// null pointer matches anything.
std::optional<xcb_window_t> find_marked_window(Connection& connection, const std::u16string* class_name, const std::u16string* title, uint32_t own_process);

// Raises the window and gives it the focus: through the window manager when
// one runs, directly when none does.
void bring_forward(Connection& connection, xcb_window_t window);

}
