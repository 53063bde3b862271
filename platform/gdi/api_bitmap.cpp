// Bitmaps: compatible bitmaps and DIB sections.
#include "platform/core/api_calls.h"
#include "platform/gdi/api_support.h"
#include "platform/gdi/dib.h"

using namespace gdi;

namespace {

// A context's pixel format: the screen's, or a memory context's bitmap's
// (a fresh memory context holds the 1 x 1 monochrome bitmap).
const Surface compatible_surface(const DeviceContext& dc)
{
  if (dc.kind() == DcKind::Memory && dc.bitmap)
    return dc.bitmap->surface;
  return screen_layout();
}

}

HBITMAP CreateCompatibleBitmap(HDC dc_handle, int width, int height)
{
  platform::count_api_call<"CreateCompatibleBitmap">();
  DeviceContext* dc = find_context(dc_handle);
  if (!dc)
    return refuse<HBITMAP>(nullptr);
  if (width <= 0 || height <= 0)
    return refuse<HBITMAP>(nullptr, ERROR_INVALID_PARAMETER);
  return guarded<HBITMAP>(nullptr, [&] {
    Surface like = compatible_surface(*dc);
    Bitmap* bitmap = nullptr;
    uint64_t handle = tables().bitmaps.allocate(&bitmap);
    if (!handle)
      return refuse<HBITMAP>(nullptr, ERROR_NOT_ENOUGH_MEMORY);
    if (!bitmap->allocate(like.format, width, height, RowOrder::TopDown, like.palette, like.palette_size)) {
      tables().bitmaps.release(handle);
      return refuse<HBITMAP>(nullptr, ERROR_NOT_ENOUGH_MEMORY);
    }
    return platform::handle_cast<HBITMAP>(handle);
  });
}

// The context is not consulted: DIB_RGB_COLORS takes the colours from the
// header. File-mapping sections are not offered.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
  platform::count_api_call<"CreateDIBSection">();
  if (bits)
    *bits = nullptr;
  DibLayout layout;
  if (!info || info->bmiHeader.biSize != sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS || section
      || !read_dib_layout(info->bmiHeader, info->bmiColors, &layout))
    return refuse<HBITMAP>(nullptr, ERROR_INVALID_PARAMETER);
  return guarded<HBITMAP>(nullptr, [&] {
    Bitmap* bitmap = nullptr;
    uint64_t handle = create_dib_bitmap(layout, info->bmiColors, &bitmap);
    if (!handle)
      return refuse<HBITMAP>(nullptr, ERROR_NOT_ENOUGH_MEMORY);
    bitmap->dib_section = true;
    if (bits)
      *bits = bitmap->storage.data();
    return platform::handle_cast<HBITMAP>(handle);
  });
}
