// The hook between the graphics engine and the window manager: a window's
// device context draws on the screen at the window's place, clipped to its
// visible part, and the window manager says where that is at the moment of
// each drawing call (a window may move while a context of it is held).
#pragma once

#include "platform/gdi/region.h"
#include "platform/win32/types.h"

namespace gdi {

struct WindowPlacement {
  int32_t origin_x { 0 };           // the window's top-left pixel on the screen
  int32_t origin_y { 0 };
  const Region* visible { nullptr }; // screen coordinates; null or empty when hidden
};

// Answers false for a handle that names no window.
using WindowPlacementQuery = bool (*)(HWND window, WindowPlacement* out);
void set_window_placement_query(WindowPlacementQuery query);
// Asks the registered query; false when none is registered or it refuses.
bool find_window_placement(HWND window, WindowPlacement* out);

// A context that draws on the window. `paint_clip`, in window coordinates,
// further limits it (BeginPaint's update region); it is copied. Returns none
// for a handle that names no window. Released by release_window_dc.
HDC create_window_dc(HWND window, const Region* paint_clip);
bool release_window_dc(HDC dc);

}
