// BitBlt and StretchBlt. Only SRCCOPY is done; a negative size (a mirrored
// copy on the platform) is refused, a zero size copies nothing.
#include "platform/core/api_calls.h"
#include "platform/gdi/api_support.h"
#include "platform/gdi/blit.h"

using namespace gdi;

namespace {

// The two contexts of one blit as check finds them. Either pointer can be null, so callers use
// them only after check has set its valid flag.
struct Contexts {
  DeviceContext* target;
  DeviceContext* source;
};

// Finds both contexts and checks the operation; `valid` is false on a
// refused call (the error is set).
Contexts check(HDC target, HDC source, DWORD rop, bool* valid)
{
  Contexts found { find_context(target), find_context(source) };
  *valid = found.target && found.source;
  // Handles are judged before the operation, so a call that is wrong in both reports
  // ERROR_INVALID_HANDLE.
  if (!*valid)
    set_error(ERROR_INVALID_HANDLE);
  else if (rop != SRCCOPY) {
    set_error(ERROR_INVALID_PARAMETER);
    *valid = false;
  }
  return found;
}

}

namespace {

BOOL copy_unscaled(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop)
{
  bool valid = false;
  Contexts dc = check(target, source, rop, &valid);
  if (!valid)
    return FALSE;
  if (width < 0 || height < 0)
    return refuse(FALSE, ERROR_INVALID_PARAMETER);
  return guarded<BOOL>(FALSE, [&] {
    DrawTarget from = dc.source->view();
    DrawTarget to = dc.target->target();
    // Widened to 64 bits before the origin is added, so that coordinates near the int limits
    // cannot overflow.
    int64_t left = int64_t(x) + to.origin_x, top = int64_t(y) + to.origin_y;
    Rect64 area { left, top, left + width, top + height };
    // The last two arguments are the distance from a target pixel to its source pixel. With x 10,
    // target origin 100, source_x 3 and source origin 0, left is 110 and the distance is -107, so
    // target column 110 pairs with source column 3.
    copy_pixels(to, area, from.surface, int64_t(source_x) + from.origin_x - left, int64_t(source_y) + from.origin_y - top);
    return TRUE;
  });
}

}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop)
{
  platform::count_api_call<"BitBlt">();
  return copy_unscaled(target, x, y, width, height, source, source_x, source_y, rop);
}

BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y, int source_width,
    int source_height, DWORD rop)
{
  platform::count_api_call<"StretchBlt">();
  // Equal sizes need no scaling. Equal negative sizes take this path too and are refused in
  // copy_unscaled.
  if (width == source_width && height == source_height)
    return copy_unscaled(target, x, y, width, height, source, source_x, source_y, rop);
  bool valid = false;
  Contexts dc = check(target, source, rop, &valid);
  if (!valid)
    return FALSE;
  if (width < 0 || height < 0 || source_width < 0 || source_height < 0)
    return refuse(FALSE, ERROR_INVALID_PARAMETER);
  // Comes after the handle and sign checks, so an empty side succeeds only in an otherwise valid
  // call, and no axis below has zero length.
  if (!width || !height || !source_width || !source_height)
    return TRUE;
  return guarded<BOOL>(FALSE, [&] {
    DrawTarget from = dc.source->view();
    DrawTarget to = dc.target->target();
    // Each axis pairs a start and length on the target with those on the source, both starts in
    // surface coordinates.
    StretchAxis across { int64_t(x) + to.origin_x, width, int64_t(source_x) + from.origin_x, source_width };
    StretchAxis down { int64_t(y) + to.origin_y, height, int64_t(source_y) + from.origin_y, source_height };
    stretch_pixels(to, across, down, from.surface);
    return TRUE;
  });
}
