// A device context: what is selected into it, its clip, and how it finds
// the surface it draws on at the moment of each drawing call.
#pragma once

#include "platform/gdi/objects.h"
#include "platform/gdi/scratch.h"
#include "platform/win32/types.h"

namespace gdi {

enum class DcKind : uint8_t { Screen, Window, Memory };

// What one drawing call works on: the surface, where the context's (0, 0)
// lies on it, and the clip in surface coordinates, inside the surface.
struct DrawTarget {
  Surface surface;
  int32_t origin_x { 0 };
  int32_t origin_y { 0 };
  const Region* clip { nullptr };
  bool on_screen { false }; // the device's screen: what is written there is reported to the device
  bool shared_screen { false }; // that screen is memory another process reads (the display's server)
  Scratch* scratch { nullptr }; // the context's, for the primitives' buffers
};

class DeviceContext {
public:
  // Readies a reused slot; the regions keep their reserved memory.
  void reset(DcKind kind, HWND window);
  // Gives back the copy of an overlapping source, which can be as large as
  // a whole bitmap: a deleted context keeps only its small buffers.
  void release_source_copy();

  DcKind kind() const { return m_kind; }
  HWND window() const { return m_window; }

  // The clip region, in the context's coordinates: copied, none lifts it.
  void set_clip(const Region* region);
  const Region* clip() const { return m_has_clip ? &m_clip : nullptr; }
  void set_paint_clip(const Region* region);

  // Works out the surface and the effective clip: surface bounds, the
  // window's visible region, the paint clip and the clip region.
  DrawTarget target();
  // The surface and origin alone, for reading from the context.
  DrawTarget view();

  uint64_t bitmap_handle { 0 };
  Bitmap* bitmap { nullptr };
  uint64_t pen_handle { 0 };
  Pen* pen { nullptr };
  uint64_t brush_handle { 0 };
  Brush* brush { nullptr };
  uint64_t font_handle { 0 };
  Font* font { nullptr };
  uint32_t text_colour { 0 };               // COLORREF
  uint32_t background_colour { 0xffffff };  // COLORREF
  int background_mode { 2 };                // OPAQUE

private:
  bool locate(DrawTarget* target, const Region** visible);
  void and_with(const Region& region, int32_t dx, int32_t dy);

  DcKind m_kind { DcKind::Memory };
  HWND m_window { nullptr };
  bool m_has_clip { false };
  bool m_has_paint_clip { false };
  Region m_clip;
  Region m_paint_clip;
  Region m_effective;
  Region m_scratch;
  Scratch m_pixel_scratch;
};

// The screen of the running device, asked anew at each call.
Surface screen_surface();
// Its size and format alone: the pixels may not have come yet.
Surface screen_layout();

// Tells the device that this rectangle of its screen was written.
void report_screen_written(const IntRect& rect);

}
