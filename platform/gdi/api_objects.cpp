// Selecting, deleting and describing objects; pens and brushes.
#include "platform/core/api_calls.h"
#include "platform/gdi/api_support.h"

#include <algorithm>

using namespace gdi;
using platform::HandleBits;
using platform::HandleKind;

namespace {

// Selecting a region sets the context's clip. The result is the region's type, not a previous
// handle, and failure is HGDI_ERROR where the other kinds use null.
HGDIOBJ select_region(DeviceContext& dc, uint64_t handle)
{
  RegionObject* region = tables().regions.find(handle);
  if (!region)
    return refuse(HGDI_ERROR);
  dc.set_clip(&region->region);
  return reinterpret_cast<HGDIOBJ>(intptr_t(region_type(region->region)));
}

BOOL delete_bitmap(uint64_t handle)
{
  Bitmap* bitmap = tables().bitmaps.find(handle);
  if (!bitmap)
    return refuse(FALSE);
  // Deleting a stock bitmap reports success and leaves it in place.
  if (bitmap->stock)
    return TRUE;
  // A selected bitmap is refused, because the context still refers to it; the caller has to select
  // another one first.
  if (bitmap->selected_into)
    return refuse(FALSE, ERROR_INVALID_PARAMETER);
  // The bitmap's own release must run while its table entry still exists, since the pointer leads
  // into that entry.
  bitmap->release();
  tables().bitmaps.release(handle);
  return TRUE;
}

// Pens and brushes: stock ones stay, selected ones are refused.
template <typename Table>
BOOL delete_counted(Table& table, uint64_t handle)
{
  // Fonts come through here as well as pens and brushes; the table type has to offer find and
  // release, its objects stock and selections.
  auto* object = table.find(handle);
  if (!object)
    return refuse(FALSE);
  if (object->stock)
    return TRUE;
  // Several contexts can hold the same object, so this is a count and the object can go only when
  // it is back to zero.
  if (object->selections)
    return refuse(FALSE, ERROR_INVALID_PARAMETER);
  table.release(handle);
  return TRUE;
}

int describe_bitmap(const Bitmap& bitmap, int size, LPVOID buffer)
{
  // A null buffer asks for the size needed, whatever size says. With a buffer, the whole record
  // must fit; nothing is written in part.
  if (!buffer)
    return int(sizeof(BITMAP));
  if (size < int(sizeof(BITMAP)))
    return refuse(0, ERROR_INSUFFICIENT_BUFFER);
  BITMAP record {};
  record.bmWidth = bitmap.surface.width;
  record.bmHeight = bitmap.surface.height;
  record.bmWidthBytes = LONG(bitmap.stride_bytes());
  record.bmPlanes = 1;
  record.bmBitsPixel = WORD(format_ops(bitmap.surface).bits_per_pixel);
  // Only a DIB section shows its pixels to the caller; other bitmaps report null here.
  record.bmBits = bitmap.dib_section ? const_cast<uint8_t*>(bitmap.storage.data()) : nullptr;
  // Copied as bytes, so the caller's buffer needs no particular alignment.
  std::copy_n(reinterpret_cast<const uint8_t*>(&record), sizeof record, static_cast<uint8_t*>(buffer));
  return int(sizeof(BITMAP));
}

// Follows the same size rules as describe_bitmap: a larger buffer is fine, and the result is the
// size of the record, not of the buffer.
int describe_font(const Font& font, int size, LPVOID buffer)
{
  if (!buffer)
    return int(sizeof(LOGFONTW));
  if (size < int(sizeof(LOGFONTW)))
    return refuse(0, ERROR_INSUFFICIENT_BUFFER);
  std::copy_n(reinterpret_cast<const uint8_t*>(&font.description), sizeof(LOGFONTW), static_cast<uint8_t*>(buffer));
  return int(sizeof(LOGFONTW));
}

}

HGDIOBJ SelectObject(HDC dc_handle, HGDIOBJ object)
{
  platform::count_api_call<"SelectObject">();
  DeviceContext* dc = find_context(dc_handle);
  if (!dc)
    return refuse<HGDIOBJ>(nullptr);
  uint64_t handle = value_of(object), dc_value = value_of(dc_handle);
  return guarded<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
    // The kind is read from the handle's value itself, so each select function gets only handles
    // marked as its own. Only select_bitmap is also given the context's handle value.
    switch (HandleBits::kind(handle)) {
    case HandleKind::Bitmap: return platform::handle_cast<HGDIOBJ>(select_bitmap(*dc, dc_value, handle));
    case HandleKind::Pen: return platform::handle_cast<HGDIOBJ>(select_pen(*dc, handle));
    case HandleKind::Brush: return platform::handle_cast<HGDIOBJ>(select_brush(*dc, handle));
    case HandleKind::Font: return platform::handle_cast<HGDIOBJ>(select_font(*dc, handle));
    case HandleKind::Region: return select_region(*dc, handle);
    default: return refuse<HGDIOBJ>(nullptr);
    }
  });
}

BOOL DeleteObject(HGDIOBJ object)
{
  platform::count_api_call<"DeleteObject">();
  uint64_t handle = value_of(object);
  switch (HandleBits::kind(handle)) {
  case HandleKind::Bitmap: return delete_bitmap(handle);
  case HandleKind::Pen: return delete_counted(tables().pens, handle);
  case HandleKind::Brush: return delete_counted(tables().brushes, handle);
  case HandleKind::Font: return delete_counted(tables().fonts, handle);
  // No stock or selection test is made for regions; the outcome of release alone decides the
  // result.
  case HandleKind::Region: return tables().regions.release(handle) ? TRUE : refuse(FALSE);
  default: return refuse(FALSE);
  }
}

HGDIOBJ GetStockObject(int index)
{
  platform::count_api_call<"GetStockObject">();
  // A zero handle, whether it comes from stock_object or from a failure in the guarded body, ends
  // as ERROR_INVALID_PARAMETER.
  uint64_t handle = guarded<uint64_t>(0, [&] { return stock_object(index); });
  return handle ? platform::handle_cast<HGDIOBJ>(handle) : refuse<HGDIOBJ>(nullptr, ERROR_INVALID_PARAMETER);
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
  platform::count_api_call<"GetObjectW">();
  // Only bitmaps and fonts can be described. A pen, brush or region matches neither table and
  // falls through to the refusal.
  if (Bitmap* bitmap = tables().bitmaps.find(object))
    return describe_bitmap(*bitmap, size, buffer);
  if (Font* font = tables().fonts.find(object))
    return describe_font(*font, size, buffer);
  return refuse(0);
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
  platform::count_api_call<"CreatePen">();
  // Solid pens may have width 0 or 1; width 2 is refused. For PS_NULL the width is not looked at.
  if ((style != PS_SOLID && style != PS_NULL) || (style == PS_SOLID && (width < 0 || width > 1)))
    return refuse<HPEN>(nullptr, ERROR_INVALID_PARAMETER);
  return guarded<HPEN>(nullptr, [&] {
    Pen* pen = nullptr;
    uint64_t handle = tables().pens.allocate(&pen);
    // The entry is filled only if allocate supplied one. The mask keeps the 24 colour bits, so
    // 0x02112233 is stored as 0x112233.
    if (pen)
      *pen = { style == PS_NULL, colour & 0xffffff, false, 0 };
    return platform::handle_cast<HPEN>(handle);
  });
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
  platform::count_api_call<"CreateSolidBrush">();
  return guarded<HBRUSH>(nullptr, [&] {
    Brush* brush = nullptr;
    uint64_t handle = tables().brushes.allocate(&brush);
    // Set up as not hollow, not stock and with no selections, so FillRect paints with it and
    // DeleteObject can remove it.
    if (brush)
      *brush = { false, colour & 0xffffff, false, 0 };
    return platform::handle_cast<HBRUSH>(handle);
  });
}
