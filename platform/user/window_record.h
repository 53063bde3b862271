// Each window's own record: the state a window of the platform's classes
// keeps (a control's, a dialog's). A window has one slot for it, filled
// before the window's first message and emptied when the window goes,
// whichever way it goes (destroyed, or with its process).
#pragma once

#include "platform/win32/user.h"

#include <memory>

namespace user {

struct WindowRecord {
  WindowRecord() = default;
  WindowRecord(const WindowRecord&) = delete;
  WindowRecord& operator=(const WindowRecord&) = delete;
  virtual ~WindowRecord() = default;
};

using RecordMaker = std::unique_ptr<WindowRecord> (*)();

template <typename Record>
std::unique_ptr<WindowRecord> make_record()
{
  return std::make_unique<Record>();
}

// The window's record; null when it has none.
WindowRecord* window_record(HWND window);

// The window's record when it is a Record.
template <typename Record>
Record* record_of(HWND window)
{
  return dynamic_cast<Record*>(window_record(window));
}

// Registers a class (as RegisterClassW) whose every window gets a record
// from `maker` as it is made. An existing class is kept as it is.
ATOM register_class_with_record(const WNDCLASSW& description, RecordMaker maker);

// CreateWindowExW, the window's record given instead of the class's.
HWND create_window_with_record(std::unique_ptr<WindowRecord> record, DWORD ex_style, LPCWSTR class_name,
    LPCWSTR title, DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
    LPVOID parameter);

}
