/*
 * Works out, afresh for each drawing call, which surface a context uses, where its origin lies
 * there and which pixels may be written. Both target() and view() go through locate(), which picks
 * the selected bitmap or the device's screen by the context's kind. target() then narrows the
 * surface bounds by the clips that are set. The resulting clip lives in the context, so the next
 * target() call on it overwrites the previous one.
 */
#include "platform/gdi/device_context.h"

#include "platform/device/device.h"
#include "platform/gdi/window_dc.h"
#include "platform/win32/gdi.h"

namespace gdi {

namespace {

Surface surface_of(const device::Framebuffer& screen)
{
  PixelFormat format = screen.format == device::ScreenFormat::Rgb565 ? PixelFormat::Rgb565 : PixelFormat::Xrgb8888;
  return { screen.pixels, screen.stride, screen.width, screen.height, format };
}

// The device's screen as the target of a drawing call, asked for once.
void locate_screen(DrawTarget* target)
{
  device::Framebuffer& screen = device::screen();
  target->surface = surface_of(screen);
  target->on_screen = true;
  target->shared_screen = screen.shared;
}

}

Surface screen_surface() { return surface_of(device::screen()); }
Surface screen_layout() { return surface_of(device::screen_layout()); }

void report_screen_written(const IntRect& rect)
{
  device::screen_written({ rect.left, rect.top, rect.right, rect.bottom });
}

// m_effective and m_scratch keep old contents, since target() and and_with() overwrite them before
// reading.
void DeviceContext::reset(DcKind kind, HWND window)
{
  m_kind = kind;
  m_window = window;
  m_has_clip = false;
  m_has_paint_clip = false;
  m_clip.clear();
  m_paint_clip.clear();
  bitmap_handle = pen_handle = brush_handle = font_handle = 0;
  bitmap = nullptr;
  pen = nullptr;
  brush = nullptr;
  font = nullptr;
  text_colour = 0x000000;
  background_colour = 0xffffff;
  background_mode = OPAQUE;
}

void DeviceContext::release_source_copy()
{
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(m_pixel_scratch.detached);
  m_pixel_scratch.detached_surface = {};
}

namespace {

// Copies a region that may be absent into one that keeps its memory.
void keep_copy(const Region* from, Region& to, bool& present)
{
  present = from != nullptr;
  if (from)
    to.assign(*from);
  else
    to.clear();
}

}

void DeviceContext::set_clip(const Region* region) { keep_copy(region, m_clip, m_has_clip); }
void DeviceContext::set_paint_clip(const Region* region) { keep_copy(region, m_paint_clip, m_has_paint_clip); }

bool DeviceContext::locate(DrawTarget* target, const Region** visible)
{
  *visible = nullptr;
  switch (m_kind) {
  case DcKind::Memory:
    target->surface = bitmap ? bitmap->surface : Surface {};
    return true;
  case DcKind::Screen:
    locate_screen(target);
    return true;
  case DcKind::Window: {
    WindowPlacement placement;
    // Checked before the screen is located, so a window with nothing visible never asks for the
    // framebuffer.
    if (!find_window_placement(m_window, &placement) || !placement.visible)
      return false;
    locate_screen(target);
    target->origin_x = placement.origin_x;
    target->origin_y = placement.origin_y;
    *visible = placement.visible;
    return true;
  }
  }
  return false;
}

void DeviceContext::and_with(const Region& region, int32_t dx, int32_t dy)
{
  if (dx == 0 && dy == 0) {
    m_effective.combine(m_effective, region, RegionOp::And);
    return;
  }
  // The caller's region is const, so a copy is shifted: columns 0 to 10 with dx 30 become 30 to
  // 40.
  m_scratch.assign(region);
  m_scratch.offset(dx, dy);
  m_effective.combine(m_effective, m_scratch, RegionOp::And);
}

// Leaves m_effective alone, so a clip handed out earlier by target() stays valid.
DrawTarget DeviceContext::view()
{
  DrawTarget target;
  const Region* visible = nullptr;
  if (!locate(&target, &visible))
    target = {};
  return target;
}

DrawTarget DeviceContext::target()
{
  DrawTarget target;
  target.clip = &m_effective;
  target.scratch = &m_pixel_scratch;
  const Region* visible = nullptr;
  if (!locate(&target, &visible)) {
    // The clip is emptied, not null, so loops over its rectangles simply write nothing.
    m_effective.clear();
    target.surface = {};
    return target;
  }
  m_effective.set_rect(target.surface.bounds());
  if (visible)
    and_with(*visible, 0, 0);
  // Both clips are kept in context coordinates and shifted on each call, so they follow a moved
  // window.
  if (m_has_paint_clip)
    and_with(m_paint_clip, target.origin_x, target.origin_y);
  if (m_has_clip)
    and_with(m_clip, target.origin_x, target.origin_y);
  return target;
}

}
