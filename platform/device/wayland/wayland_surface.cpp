// The surfaces of the Wayland display: the snapshot of the output at
// launch, the overlay (or full-screen toplevel) that covers it while the
// program shows a window, and the device window's fixed-size toplevel.
#include "platform/device/image_file.h"
#include "platform/device/wayland/portal_screenshot.h"
#include "platform/device/wayland/snapshot_pixels.h"
#include "platform/device/wayland/wayland_display.h"

#include "platform/device/wayland/layer_shell.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <chrono>
#include <cstring>

namespace device::wayland {
namespace {

// Gives a listener its display back from the data pointer; create_surface passes `this` for that
// purpose.
WaylandDisplay* self(void* data) { return static_cast<WaylandDisplay*>(data); }

// A screencopy of one output, followed until it is ready or failed.
struct Capture {
  // Set before the listener is added, because copy() allocates its buffer from it.
  wl_shm* shm { nullptr };
  uint32_t format { 0 };
  int width { 0 };
  int height { 0 };
  int stride { 0 };
  // True once a readable format has been taken; later offers are then ignored.
  bool offered { false };
  bool y_invert { false };
  bool ready { false };
  bool failed { false };
  // Must live until the compositor has finished writing into it. Being set also marks that the
  // copy has been requested.
  std::unique_ptr<ShmBuffer> buffer;
  zwlr_screencopy_frame_v1* frame { nullptr };

  // Requests the copy at most once, with the size, stride and format of the accepted offer, since
  // the protocol rejects a buffer that does not match. A second call finds buffer set and returns.
  // With no readable offer or no shared memory, failed ends the wait in take_snapshot.
  void copy()
  {
    if (buffer || failed)
      return;
    if (!offered) {
      failed = true;
      return;
    }
    buffer = ShmBuffer::create(shm, width, height, stride, format);
    if (!buffer) {
      failed = true;
      return;
    }
    zwlr_screencopy_frame_v1_copy(frame, buffer->get());
  }
};

Capture* capture(void* data) { return static_cast<Capture*>(data); }

// Entries are matched to events by position: buffer, flags, ready, failed, damage, linux_dmabuf,
// buffer_done. From version 3 on, buffer_done closes the list of offers and starts the copy. The
// dmabuf offer is ignored because the copy goes into shared memory.
const zwlr_screencopy_frame_v1_listener CAPTURE_LISTENER {
  // buffer: the first shared-memory format we can read is taken.
  [](void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
    Capture* c = capture(data);
    if (!c->offered && snapshot_format_supported(format)) {
      c->offered = true;
      c->format = format;
      c->width = int(width);
      c->height = int(height);
      c->stride = int(stride);
    }
    // Before version 3 there is no buffer_done: this was the only offer.
    if (zwlr_screencopy_frame_v1_get_version(frame) < 3)
      c->copy();
  },
  [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { capture(data)->y_invert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT; },
  [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) { capture(data)->ready = true; },
  [](void* data, zwlr_screencopy_frame_v1*) { capture(data)->failed = true; },
  [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {},
  [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {},
  [](void* data, zwlr_screencopy_frame_v1*) { capture(data)->copy(); },
};

// Here the serial and the size arrive in one event, but surface_configured uses only the serial.
const zwlr_layer_surface_v1_listener LAYER_LISTENER {
  [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
    self(data)->surface_configured(serial, int(width), int(height));
  },
  [](void* data, zwlr_layer_surface_v1*) { self(data)->surface_closed(); },
};

// The serial to acknowledge comes with this event and not with the toplevel's own configure, which
// is why the latter is ignored below. It carries no size, hence the zeros.
const xdg_surface_listener XDG_SURFACE_LISTENER { [](void* data, xdg_surface*, uint32_t serial) { self(data)->surface_configured(serial, 0, 0); } };

const xdg_toplevel_listener TOPLEVEL_LISTENER {
  [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
  [](void* data, xdg_toplevel*) { self(data)->surface_closed(); },
  [](void*, xdg_toplevel*, int32_t, int32_t) {},
  [](void*, xdg_toplevel*, wl_array*) {},
};

}

// Runs the capture to its end by dispatching events until a listener raises ready or failed, or
// five seconds pass. The Capture lives on this stack frame and the listener points at it, so the
// frame object is destroyed before any return.
bool WaylandDisplay::take_snapshot(OpenError& error)
{
  // Chosen before either way of capturing, because create_surface later covers this same output
  // and uses its scale.
  m_target = output_under_pointer();
  if (!m_screencopy)
    return take_portal_snapshot(error);
  Capture c;
  c.shm = m_shm;
  // The 0 leaves the pointer out of the picture.
  c.frame = zwlr_screencopy_manager_v1_capture_output(m_screencopy, 0, m_target.output);
  zwlr_screencopy_frame_v1_add_listener(c.frame, &CAPTURE_LISTENER, &c);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!c.ready && !c.failed && std::chrono::steady_clock::now() < until)
    if (!dispatch(100)) {
      // A failed dispatch counts as a lost connection, which selects the exit code and message
      // below and makes destroy_surface skip its roundtrip.
      c.failed = true;
      m_lost = true;
    }
  zwlr_screencopy_frame_v1_destroy(c.frame);
  if (!c.ready) {
    error = { m_lost ? x11::EXIT_DISPLAY_LOST : EXIT_NO_SNAPSHOT,
      m_lost ? "device: the Wayland compositor closed the connection while the device came up"
             : c.offered ? "vitrelo: the Wayland compositor refused to copy the screen; nothing to magnify"
                         : "vitrelo: the Wayland compositor offers the screen in no pixel format the device reads; nothing to magnify" };
    return false;
  }
  // Copies are adjusted for the output's transform and size the screen memory; c.width and
  // c.height stay as captured, because convert_snapshot reads the raw buffer by them.
  int width = c.width, height = c.height;
  transformed_size(m_target.transform, width, height);
  m_options.format = ScreenFormat::Xrgb8888;
  create_screen_memory(width, height);
  convert_snapshot({ c.format, c.width, c.height, c.stride, c.buffer->pixels(), c.y_invert }, m_target.transform, m_framebuffer);
  return true;
}

// Through the desktop portal: the picture it writes becomes the screen.
bool WaylandDisplay::take_portal_snapshot(OpenError& error)
{
  // A picture that cannot be read is folded into shot.error, so one branch below reports both
  // kinds of failure.
  PortalShot shot = portal_screenshot(30000);
  ImageReadResult read;
  if (shot.error.empty()) {
    read = read_image_file(shot.path);
    if (!read)
      shot.error = "the desktop portal's picture " + shot.path + " cannot be read: " + read.error;
  }
  if (!shot.error.empty()) {
    error = { EXIT_NO_SNAPSHOT, "vitrelo: this Wayland compositor copies no screen for clients, and " + shot.error + "; nothing to magnify" };
    return false;
  }
  m_options.format = ScreenFormat::Xrgb8888;
  create_screen_memory(read.image.width, read.image.height);
  for (int y = 0; y < read.image.height; ++y)
    for (int x = 0; x < read.image.width; ++x) {
      // The picture is packed at three bytes a pixel without row padding: in one 100 wide, x 2 of
      // row 1 starts at byte (100 + 2) * 3 = 306.
      const uint8_t* rgb = &read.image.rgb[(size_t(y) * size_t(read.image.width) + size_t(x)) * 3];
      // Red goes highest: bytes 12, 34, 56 (hex) become 0x123456, with the top byte left zero.
      uint32_t pixel = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
      std::memcpy(m_framebuffer.pixels + size_t(y) * size_t(m_framebuffer.stride) + size_t(x) * 4, &pixel, 4);
    }
  return true;
}

// Builds the surface and its role, then commits it without a buffer. The protocol wants that empty
// commit first: the compositor answers with a configure event, and surface_configured then commits
// the first frame.
void WaylandDisplay::create_surface()
{
  m_surface = wl_compositor_create_surface(m_compositor);
  m_configured = false;
  m_first_frame_done = false;
  // The new surface has shown nothing yet, so the whole screen counts as stale in each buffer.
  for (auto& buffer : m_buffers)
    buffer->add_stale({ 0, 0, m_framebuffer.width, m_framebuffer.height });
  bool desktop = m_options.mode == Mode::Desktop;
  // Over the desktop, buffer pixels match the output's: at scale 2, a buffer 3840 wide covers 1920
  // logical units.
  m_buffer_scale = desktop ? m_target.scale : 1;
  if (m_compositor_version >= 3)
    wl_surface_set_buffer_scale(m_surface, m_buffer_scale);
  if (desktop && m_layer_shell) {
    m_layer_surface = zwlr_layer_shell_v1_get_layer_surface(m_layer_shell, m_surface, m_target.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vitrelo");
    // Anchored to all four edges with no size set, the surface is stretched by the compositor over
    // the whole output.
    zwlr_layer_surface_v1_set_anchor(m_layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
        | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(m_layer_surface, -1); // over panels too, moving nothing
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer_surface, 1);
    zwlr_layer_surface_v1_add_listener(m_layer_surface, &LAYER_LISTENER, this);
  } else {
    m_xdg_surface = xdg_wm_base_get_xdg_surface(m_wm_base, m_surface);
    xdg_surface_add_listener(m_xdg_surface, &XDG_SURFACE_LISTENER, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdg_surface);
    xdg_toplevel_add_listener(m_toplevel, &TOPLEVEL_LISTENER, this);
    xdg_toplevel_set_title(m_toplevel, desktop ? "Vitrelo" : m_options.title.c_str());
    xdg_toplevel_set_app_id(m_toplevel, desktop ? "vitrelo" : "vitrelo-device");
    if (desktop) {
      xdg_toplevel_set_fullscreen(m_toplevel, m_target.output);
    } else {
      // Fixed size: the device's screen does not stretch.
      int width = m_framebuffer.width * m_options.scale, height = m_framebuffer.height * m_options.scale;
      // Equal minimum and maximum leave nothing to resize: a 320 by 240 framebuffer at scale 2
      // gives 640 by 480 for both.
      xdg_toplevel_set_min_size(m_toplevel, width, height);
      xdg_toplevel_set_max_size(m_toplevel, width, height);
    }
  }
  wl_surface_commit(m_surface);
  wl_display_flush(m_display);
}

// Takes the objects down from the outside in: the role objects must go before the wl_surface, and
// the toplevel before its xdg_surface, or the compositor raises a protocol error. Without a
// surface it returns at once, so a repeated call does nothing.
void WaylandDisplay::destroy_surface()
{
  if (!m_surface)
    return;
  // Destroyed first so that no late frame event arrives for a surface that is gone.
  if (m_frame_callback)
    wl_callback_destroy(m_frame_callback);
  m_frame_callback = nullptr;
  if (m_layer_surface)
    zwlr_layer_surface_v1_destroy(m_layer_surface);
  if (m_toplevel)
    xdg_toplevel_destroy(m_toplevel);
  if (m_xdg_surface)
    xdg_surface_destroy(m_xdg_surface);
  wl_surface_destroy(m_surface);
  m_layer_surface = nullptr;
  m_toplevel = nullptr;
  m_xdg_surface = nullptr;
  m_surface = nullptr;
  m_configured = false;
  m_first_frame_done = false;
  m_damage.clear();
  // A press under way ends with the surface; otherwise the next surface would start with the
  // stylus down.
  if (m_stylus_down)
    m_stylus_down = false;
  // The desktop shows again once the compositor has taken this in.
  if (!m_lost)
    wl_display_roundtrip(m_display);
}

// Acknowledges the serial, which must happen before the commit that answers it. The first
// configure allows a buffer to be attached, so it commits a frame; a later one needs just a bare
// commit, and none is made here while a frame callback is pending. The size is ignored.
void WaylandDisplay::surface_configured(uint32_t serial, int, int)
{
  if (m_layer_surface)
    zwlr_layer_surface_v1_ack_configure(m_layer_surface, serial);
  else if (m_xdg_surface)
    xdg_surface_ack_configure(m_xdg_surface, serial);
  bool first = !m_configured;
  m_configured = true;
  if (first)
    commit_frame();
  else if (!m_frame_callback)
    wl_surface_commit(m_surface);
}

// The compositor closed our surface: in the device window the device goes
// off; over the desktop the program has lost the activation.
void WaylandDisplay::surface_closed()
{
  // Only notes the closing; in desktop mode the surface objects stay in place until
  // destroy_surface.
  m_closed = true;
  if (m_options.mode == Mode::DeviceWindow)
    switch_off();
  else
    m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
}

}
