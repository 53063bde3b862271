// The handle tables of the graphics objects, the stock objects, and the
// bookkeeping of what is selected where.
#pragma once

#include "platform/core/handle_table.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"

namespace gdi {

struct Tables {
  platform::HandleTable<DeviceContext, platform::HandleKind::DeviceContext> contexts;
  platform::HandleTable<Bitmap, platform::HandleKind::Bitmap> bitmaps;
  platform::HandleTable<Pen, platform::HandleKind::Pen> pens;
  platform::HandleTable<Brush, platform::HandleKind::Brush> brushes;
  platform::HandleTable<RegionObject, platform::HandleKind::Region> regions;
  platform::HandleTable<Font, platform::HandleKind::Font> fonts;
};

// The tables, with the stock objects made on first use.
Tables& tables();

// Handle of a stock object (the GetStockObject indices), or 0.
uint64_t stock_object(int index);
// The 1 x 1 monochrome bitmap every new memory context starts with.
uint64_t default_bitmap();

// A new context of that kind with the default pen, brush and (for memory
// contexts) bitmap selected; 0 when the table is full.
uint64_t create_context(DcKind kind, HWND window, DeviceContext** out);
// Deselects everything and frees the slot.
void destroy_context(uint64_t handle);

// Selection bookkeeping; each returns the displaced object's handle.
uint64_t select_bitmap(DeviceContext& dc, uint64_t dc_handle, uint64_t bitmap);
uint64_t select_pen(DeviceContext& dc, uint64_t pen);
uint64_t select_brush(DeviceContext& dc, uint64_t brush);
uint64_t select_font(DeviceContext& dc, uint64_t font);

// Sets the thread's last error.
void set_error(DWORD error);

template <typename Handle>
DeviceContext* find_context(Handle dc) { return tables().contexts.find(dc); }

}
