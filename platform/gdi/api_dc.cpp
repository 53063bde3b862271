// Device contexts: the screen's, windows', and memory contexts.
#include "platform/core/api_calls.h"
#include "platform/gdi/api_support.h"
#include "platform/gdi/window_dc.h"

using namespace gdi;

HDC GetDC(HWND window)
{
  platform::count_api_call<"GetDC">();
  return guarded<HDC>(nullptr, [&] {
    if (window)
      return create_window_dc(window, nullptr);
    return platform::handle_cast<HDC>(create_context(DcKind::Screen, nullptr, nullptr));
  });
}

int ReleaseDC(HWND window, HDC handle)
{
  platform::count_api_call<"ReleaseDC">();
  DeviceContext* dc = find_context(handle);
  // The window must match the one the context was made for, so a context from GetDC(nullptr) is
  // released with a null window. Memory contexts are refused here and go through DeleteDC.
  if (!dc || dc->kind() == DcKind::Memory || dc->window() != window)
    return refuse(0);
  destroy_context(value_of(handle));
  return 1;
}

HDC CreateCompatibleDC(HDC handle)
{
  platform::count_api_call<"CreateCompatibleDC">();
  // Null is accepted as a handle. Any other handle is only checked for existence: the new context
  // takes nothing from it.
  if (handle && !find_context(handle))
    return refuse<HDC>(nullptr);
  return guarded<HDC>(nullptr, [&] { return platform::handle_cast<HDC>(create_context(DcKind::Memory, nullptr, nullptr)); });
}

BOOL DeleteDC(HDC handle)
{
  platform::count_api_call<"DeleteDC">();
  DeviceContext* dc = find_context(handle);
  // A screen or window context is refused and stays alive.
  if (!dc || dc->kind() != DcKind::Memory)
    return refuse(FALSE);
  destroy_context(value_of(handle));
  return TRUE;
}

// Every context answers for the device's screen, as memory contexts
// compatible with it do on the platform.
int GetDeviceCaps(HDC handle, int index)
{
  platform::count_api_call<"GetDeviceCaps">();
  if (!find_context(handle))
    return refuse(0);
  // The layout is enough here, so the call need not ask for the pixels.
  Surface screen = screen_layout();
  switch (index) {
  case HORZRES: return screen.width;
  case VERTRES: return screen.height;
  case BITSPIXEL: return int(format_ops(screen).bits_per_pixel);
  case PLANES: return 1;
  // An unlisted index gives 0 without setting the last error, unlike a bad handle.
  default: return 0;
  }
}
