/*
 * Keeps the engine's tables of pens, brushes, fonts, bitmaps and contexts in one shared instance,
 * built on first use together with its stock objects. A new context starts with a stock pen, brush
 * and font selected, and a memory context also with the default bitmap. Selecting swaps the handle
 * and pointer held by the context and returns the previous handle, or 0 with the error set. Pens,
 * brushes and fonts count their holders, while a bitmap records the single context it is in;
 * destroying a context undoes both before its handle is released.
 */
#include "platform/gdi/tables.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <array>

namespace gdi {
namespace {

struct StockBrush {
  int index;
  bool hollow;
  uint32_t colour;
};
constexpr StockBrush stock_brushes[] = {
  { WHITE_BRUSH, false, 0xffffff },
  { LTGRAY_BRUSH, false, 0xc0c0c0 },
  { GRAY_BRUSH, false, 0x808080 },
  { DKGRAY_BRUSH, false, 0x404040 },
  { BLACK_BRUSH, false, 0x000000 },
  { NULL_BRUSH, true, 0 },
};

struct StockPen {
  int index;
  bool null_style;
  uint32_t colour;
};
constexpr StockPen stock_pens[] = {
  { WHITE_PEN, false, 0xffffff },
  { BLACK_PEN, false, 0x000000 },
  { NULL_PEN, true, 0 },
};

// The device's system font: 12 pixels a character (9 points at 96 dots
// per inch), regular weight.
constexpr int stock_fonts[] = { SYSTEM_FONT, DEFAULT_GUI_FONT };
// A negative lfHeight asks for the character height, without the internal leading, rather than the
// cell height.
constexpr LONG SYSTEM_FONT_HEIGHT = -12;

struct Engine {
  Tables tables;
  // Handles by stock index; an index that no table above fills stays 0.
  std::array<uint64_t, DEFAULT_GUI_FONT + 1> stock {};
  uint64_t default_bitmap { 0 };
};

// Works on the engine it is passed: calling tables() from here would enter engine() again while
// its static is still being initialised.
void make_stock_objects(Engine& engine)
{
  for (const StockBrush& stock : stock_brushes) {
    Brush* brush = nullptr;
    engine.stock[size_t(stock.index)] = engine.tables.brushes.allocate(&brush);
    *brush = { stock.hollow, stock.colour, true, 0 };
  }
  for (const StockPen& stock : stock_pens) {
    Pen* pen = nullptr;
    engine.stock[size_t(stock.index)] = engine.tables.pens.allocate(&pen);
    *pen = { stock.null_style, stock.colour, true, 0 };
  }
  for (int index : stock_fonts) {
    Font* font = nullptr;
    engine.stock[size_t(index)] = engine.tables.fonts.allocate(&font);
    *font = {};
    font->description.lfHeight = SYSTEM_FONT_HEIGHT;
    font->description.lfWeight = FW_NORMAL;
    // Seven units are the six letters and the terminating zero.
    std::copy_n(u"System", 7, font->description.lfFaceName);
    font->stock = true;
  }
  Bitmap* bitmap = nullptr;
  engine.default_bitmap = engine.tables.bitmaps.allocate(&bitmap);
  const uint32_t black_and_white[] = { 0x000000, 0xffffff };
  bitmap->allocate(PixelFormat::Palette1, 1, 1, RowOrder::TopDown, black_and_white, 2);
  bitmap->stock = true;
}

// Pens and brushes count the contexts that hold them, so that one still
// selected somewhere is not deleted.
template <typename Table, typename Object>
uint64_t select_counted(Table& table, uint64_t& held_handle, Object*& held, uint64_t handle)
{
  Object* object = table.find(handle);
  if (!object) {
    set_error(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The lookup has succeeded by now, so a bad handle leaves the old selection and its count
  // untouched. Reselecting the held object takes its count from 1 to 0 and back to 1.
  uint64_t previous = held_handle;
  if (held)
    --held->selections;
  held = object;
  held_handle = handle;
  ++object->selections;
  return previous;
}

Engine& engine()
{
  static Engine instance;
  // Initialised after `instance` and only once, so the stock objects exist before any caller gets
  // the engine.
  static bool ready = (make_stock_objects(instance), true);
  (void)ready;
  return instance;
}

}

Tables& tables() { return engine().tables; }

uint64_t stock_object(int index)
{
  return index >= 0 && size_t(index) < engine().stock.size() ? engine().stock[size_t(index)] : 0;
}

uint64_t default_bitmap() { return engine().default_bitmap; }

uint64_t create_context(DcKind kind, HWND window, DeviceContext** out)
{
  DeviceContext* dc = nullptr;
  uint64_t handle = tables().contexts.allocate(&dc);
  if (!handle)
    return 0;
  dc->reset(kind, window);
  select_pen(*dc, stock_object(BLACK_PEN));
  select_brush(*dc, stock_object(WHITE_BRUSH));
  select_font(*dc, stock_object(SYSTEM_FONT));
  // select_bitmap refuses any other kind of context and would set an error.
  if (kind == DcKind::Memory)
    select_bitmap(*dc, handle, default_bitmap());
  if (out)
    *out = dc;
  return handle;
}

void destroy_context(uint64_t handle)
{
  DeviceContext* dc = tables().contexts.find(handle);
  if (!dc)
    return;
  if (dc->bitmap && dc->bitmap->selected_into == handle)
    dc->bitmap->selected_into = 0;
  if (dc->pen)
    --dc->pen->selections;
  if (dc->brush)
    --dc->brush->selections;
  if (dc->font)
    --dc->font->selections;
  dc->reset(dc->kind(), nullptr);
  dc->release_source_copy();
  tables().contexts.release(handle);
}

uint64_t select_bitmap(DeviceContext& dc, uint64_t dc_handle, uint64_t handle)
{
  Bitmap* bitmap = tables().bitmaps.find(handle);
  if (!bitmap || dc.kind() != DcKind::Memory) {
    set_error(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Selecting a bitmap again into the context that has it passes: its mark is cleared below, then
  // set again.
  if (bitmap->selected_into && bitmap->selected_into != dc_handle) {
    set_error(ERROR_INVALID_PARAMETER); // a bitmap lives in one context at a time
    return 0;
  }
  uint64_t previous = dc.bitmap_handle;
  if (dc.bitmap && dc.bitmap->selected_into == dc_handle)
    dc.bitmap->selected_into = 0;
  dc.bitmap = bitmap;
  dc.bitmap_handle = handle;
  // A stock bitmap is never marked, so any number of memory contexts can hold the default one at
  // once.
  if (!bitmap->stock)
    bitmap->selected_into = dc_handle;
  return previous;
}

uint64_t select_pen(DeviceContext& dc, uint64_t handle) { return select_counted(tables().pens, dc.pen_handle, dc.pen, handle); }

uint64_t select_brush(DeviceContext& dc, uint64_t handle)
{
  return select_counted(tables().brushes, dc.brush_handle, dc.brush, handle);
}

uint64_t select_font(DeviceContext& dc, uint64_t handle) { return select_counted(tables().fonts, dc.font_handle, dc.font, handle); }

void set_error(DWORD error) { SetLastError(error); }

}
