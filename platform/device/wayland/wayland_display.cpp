/*
 * Shows the device's screen on a Wayland surface and turns the compositor's events into device
 * input. open() connects, binds the globals and then freezes the desktop or makes the window.
 * present() gathers damage and commit_frame() sends it, at once or from frame_done() when the
 * compositor calls back. wait_for_input() runs the event loop: the C listeners fill m_batch and
 * m_buttons inside dispatch(), and the loop hands them on afterwards. In Desktop mode
 * window_changed() and window_destroyed() decide when the surface exists.
 */
#include "platform/device/wayland/wayland_display.h"

#include "platform/device/x11/pixels.h"

#include "platform/device/wayland/layer_shell.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace device::wayland {
namespace {

// At most this many buffers in turn; two are enough unless the compositor
// holds on to both.
constexpr size_t MAX_BUFFERS = 3;

// The longest stylus motion waits for a frame callback before it goes to
// the program anyway.
constexpr Milliseconds MAX_MOTION_HOLD_MS = 50;

// Windows of this class are left out of m_shown_windows, so showing one does not by itself bring
// up the overlay surface.
constexpr std::u16string_view HOME_SCREEN_CLASS = u"DesktopExplorerWindow";

// Rectangles that do not overlap give a result whose right is not above its left, or bottom not
// above its top, so test it before using its sides as sizes.
ScreenRect intersect(ScreenRect a, ScreenRect b)
{
  return { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
}

// From device pixels to buffer pixels: at scale 3, { 10, 20, 30, 40 } becomes { 30, 60, 90, 120 }.
ScreenRect scaled(ScreenRect rect, int scale) { return { rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale }; }

WaylandDisplay* self(void* data) { return static_cast<WaylandDisplay*>(data); }

const wl_registry_listener REGISTRY_LISTENER {
  [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    self(data)->global_added(registry, name, interface, version);
  },
  [](void* data, wl_registry*, uint32_t name) { self(data)->global_removed(name); },
};

// The entries stand in protocol order: geometry, mode, done, scale, name, description. The output
// is bound at version 3 at most, so the last two are there to fill the struct. Nothing waits for
// "done": each value is taken as it arrives.
const wl_output_listener OUTPUT_LISTENER {
  [](void* data, wl_output* output, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t transform) {
    if (OutputInfo* info = self(data)->output_of(output))
      info->transform = transform;
  },
  [](void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    OutputInfo* info = self(data)->output_of(output);
    // An output may announce several modes; the size is taken from the one in use.
    if (info && (flags & WL_OUTPUT_MODE_CURRENT)) {
      info->width = width;
      info->height = height;
    }
  },
  [](void*, wl_output*) {},
  [](void* data, wl_output* output, int32_t factor) {
    if (OutputInfo* info = self(data)->output_of(output))
      info->scale = std::max(1, factor);
  },
  [](void*, wl_output*, const char*) {},
  [](void*, wl_output*, const char*) {},
};

const xdg_wm_base_listener WM_BASE_LISTENER { [](void* data, xdg_wm_base*, uint32_t serial) { self(data)->wm_ping(serial); } };

// A frame callback fires once, so commit_frame() asks for a new one with each commit.
const wl_callback_listener FRAME_LISTENER { [](void* data, wl_callback*, uint32_t) { self(data)->frame_done(); } };

}

// A successful connect just shows that something accepts on the socket; the roundtrip also makes
// sure that it processes requests.
bool compositor_answers(const std::string& display_name)
{
  // libwayland takes a null name to mean $WAYLAND_DISPLAY, which is why an empty string is not
  // passed through.
  wl_display* display = wl_display_connect(display_name.empty() ? nullptr : display_name.c_str());
  if (!display)
    return false;
  bool answers = wl_display_roundtrip(display) >= 0;
  wl_display_disconnect(display);
  return answers;
}

// From the construction on, a failing step just returns: the unique_ptr destroys the half-built
// display, which also disconnects. `error` is filled by the step that failed.
std::unique_ptr<WaylandDisplay> WaylandDisplay::open(const WaylandOptions& options, OpenError& error)
{
  // The scale later multiplies buffer sizes and divides stylus positions, so zero must not get
  // through. The desktop is shown at scale 1 whatever the option says.
  if (options.mode == Mode::DeviceWindow && (options.scale < 1 || options.scale > 8)) {
    error = { 2, "device: the scale must be a whole number from 1 to 8" };
    return nullptr;
  }
  wl_display* connection = wl_display_connect(options.display_name.empty() ? nullptr : options.display_name.c_str());
  if (!connection) {
    // Still null when neither the option nor the variable names a display; the message then leaves
    // the name out.
    const char* named = options.display_name.empty() ? std::getenv("WAYLAND_DISPLAY") : options.display_name.c_str();
    error = { x11::EXIT_NO_DISPLAY, std::string("device: cannot reach the Wayland compositor") + (named ? std::string(" '") + named + "'" : "")
      + " (is WAYLAND_DISPLAY right, and XDG_RUNTIME_DIR?)" };
    return nullptr;
  }
  std::unique_ptr<WaylandDisplay> display(new WaylandDisplay(options, connection));
  if (!display->bind_globals(error))
    return nullptr;
  if (options.mode == Mode::Desktop) {
    if (!display->take_snapshot(error))
      return nullptr;
    // Made after the snapshot, so a desktop that could not be frozen never gets as far as the
    // instance socket.
    display->m_instance = std::make_unique<InstanceSocket>(instance_socket_path(options.display_name));
  } else {
    display->create_screen_memory(options.width, options.height);
    display->create_surface();
  }
  // Sends the requests queued so far and handles their first replies before the caller gets the
  // display.
  if (wl_display_roundtrip(connection) < 0) {
    error = { x11::EXIT_DISPLAY_LOST, "device: the Wayland compositor closed the connection while the device came up" };
    return nullptr;
  }
  return display;
}

WaylandDisplay::WaylandDisplay(const WaylandOptions& options, wl_display* display)
    : m_options(options)
    , m_display(display)
    , m_start(std::chrono::steady_clock::now())
{
}

// Objects go before the globals they were made from, then the registry, then the connection. The
// null tests matter because bind_globals() may have stopped halfway, or the compositor may not
// offer a global.
WaylandDisplay::~WaylandDisplay()
{
  destroy_surface();
  m_buffers.clear();
  if (m_cursor_surface)
    wl_surface_destroy(m_cursor_surface);
  if (m_cursor_theme)
    wl_cursor_theme_destroy(m_cursor_theme);
  if (m_key_state)
    xkb_state_unref(m_key_state);
  if (m_keymap)
    xkb_keymap_unref(m_keymap);
  if (m_xkb)
    xkb_context_unref(m_xkb);
  if (m_pointer)
    wl_pointer_destroy(m_pointer);
  if (m_keyboard)
    wl_keyboard_destroy(m_keyboard);
  if (m_touch)
    wl_touch_destroy(m_touch);
  for (OutputInfo& output : m_outputs)
    wl_output_destroy(output.output);
  if (m_seat)
    wl_seat_destroy(m_seat);
  if (m_screencopy)
    zwlr_screencopy_manager_v1_destroy(m_screencopy);
  if (m_layer_shell)
    zwlr_layer_shell_v1_destroy(m_layer_shell);
  if (m_activation)
    xdg_activation_v1_destroy(m_activation);
  if (m_wm_base)
    xdg_wm_base_destroy(m_wm_base);
  if (m_shm)
    wl_shm_destroy(m_shm);
  if (m_compositor)
    wl_compositor_destroy(m_compositor);
  if (m_registry)
    wl_registry_destroy(m_registry);
  // The destroy requests above are still queued on our side; they are sent before the connection
  // closes.
  wl_display_flush(m_display);
  wl_display_disconnect(m_display);
}

bool WaylandDisplay::bind_globals(OpenError& error)
{
  m_registry = wl_display_get_registry(m_display);
  wl_registry_add_listener(m_registry, &REGISTRY_LISTENER, this);
  // The globals, then the outputs' and the seat's first events.
  if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
    error = { x11::EXIT_DISPLAY_LOST, "device: the Wayland compositor closed the connection while the device came up" };
    return false;
  }
  // Names the first thing lacking. Either shell will do, and an output is demanded in Desktop mode
  // alone, since a window can be made without knowing one.
  const char* missing = !m_compositor ? "wl_compositor" : !m_shm ? "wl_shm" : nullptr;
  if (!missing && !m_layer_shell && !m_wm_base)
    missing = "a shell (zwlr_layer_shell_v1 or xdg_wm_base)";
  if (!missing && m_options.mode == Mode::Desktop && m_outputs.empty())
    missing = "an output";
  if (missing) {
    error = { x11::EXIT_UNSUPPORTED_DISPLAY, std::string("device: the Wayland compositor offers no ") + missing };
    return false;
  }
  m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // Unset gives 24; text that is no number reads as 0 and is raised to 8.
  const char* size = std::getenv("XCURSOR_SIZE");
  m_cursor_theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size ? std::max(8, std::atoi(size)) : 24, m_shm);
  m_cursor_surface = wl_compositor_create_surface(m_compositor);
  return true;
}

// Called for each global at startup and again when the compositor adds one later. An interface
// that matches no branch is left unbound.
void WaylandDisplay::global_added(wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
  // Binds the lower of the offered version and the highest one handled here: a seat offered at 7
  // is bound at 5, one offered at 3 stays at 3. Asking for more than is offered is a protocol
  // error, and a higher version could send events the listeners have no entry for.
  auto bind = [&](const wl_interface* type, uint32_t highest) { return wl_registry_bind(registry, name, type, std::min(version, highest)); };
  std::string_view which = interface;
  if (which == wl_compositor_interface.name) {
    m_compositor_version = std::min(version, 4u);
    m_compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (which == wl_shm_interface.name) {
    m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (which == wl_seat_interface.name && !m_seat) {
    // The first seat wins; the test on m_seat passes over later ones.
    m_seat_name = name;
    m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    // Static because libwayland keeps the pointer to the listener, not a copy, so it must outlive
    // this call.
    static const wl_seat_listener seat_listener {
      [](void* data, wl_seat*, uint32_t capabilities) { self(data)->seat_capabilities(capabilities); },
      [](void*, wl_seat*, const char*) {},
    };
    wl_seat_add_listener(m_seat, &seat_listener, this);
  } else if (which == wl_output_interface.name) {
    OutputInfo info;
    info.name = name;
    info.output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
    m_outputs.push_back(info);
    // The listener gets `this` and not the OutputInfo, whose address changes when m_outputs grows;
    // output_of() looks the entry up for each event.
    wl_output_add_listener(info.output, &OUTPUT_LISTENER, this);
  } else if (which == xdg_wm_base_interface.name) {
    m_wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
    xdg_wm_base_add_listener(m_wm_base, &WM_BASE_LISTENER, this);
  } else if (which == xdg_activation_v1_interface.name) {
    m_activation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
  } else if (which == zwlr_layer_shell_v1_interface.name && !std::getenv("VITRELO_WAYLAND_NO_LAYER_SHELL")) {
    // The variable counts when it is set at all, even to nothing. The global then stays unbound,
    // as if the compositor did not offer it.
    m_layer_shell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
  } else if (which == zwlr_screencopy_manager_v1_interface.name && !std::getenv("VITRELO_WAYLAND_NO_SCREENCOPY")) {
    m_screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 3));
  }
}

void WaylandDisplay::global_removed(uint32_t name)
{
  // The output we cover went away: the program loses the activation, as
  // when its window is closed.
  if (m_target.output && m_target.name == name && m_surface) {
    // The flag chooses the wording in exhausted_message(); it does not end the wait loop, which
    // looks at m_off.
    m_closed = true;
    m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
  }
}

// The pointer leads into m_outputs and holds until that vector next grows, so use it at once and
// do not keep it. An unknown output gives null.
OutputInfo* WaylandDisplay::output_of(wl_output* output)
{
  for (OutputInfo& info : m_outputs)
    if (info.output == output)
      return &info;
  return nullptr;
}

// A client that leaves pings unanswered may be treated as hung, so the event loop has to run
// regularly for this reply to go out.
void WaylandDisplay::wm_ping(uint32_t serial) { xdg_wm_base_pong(m_wm_base, serial); }

void WaylandDisplay::create_screen_memory(int width, int height)
{
  // Rows are rounded up to a multiple of 4 bytes: 241 pixels of 2 bytes are 482 bytes, so the
  // stride is 484.
  int stride = (width * x11::bytes_per_pixel(m_options.format) + 3) & ~3;
  // Assigning may move the memory, so m_framebuffer has to be rebuilt right after it. The screen
  // starts as zero bytes.
  m_screen_memory.assign(size_t(stride) * size_t(height), 0);
  m_framebuffer = Framebuffer { width, height, m_options.format, stride, m_screen_memory.data() };
}

// Counted from construction on the steady clock, so setting the system time does not shift
// deadlines.
Milliseconds WaylandDisplay::now_ms() const
{
  return Milliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

void WaylandDisplay::present(std::span<const ScreenRect> written)
{
  ++m_stats.presents;
  if (m_lost)
    return;
  for (ScreenRect rect : written) {
    // Clipped first, because these rectangles later steer copies out of the screen memory and must
    // not reach past it.
    rect = intersect(rect, { 0, 0, m_framebuffer.width, m_framebuffer.height });
    if (rect.empty())
      continue;
    m_stats.bytes_written += uint64_t(rect.right - rect.left) * uint64_t(rect.bottom - rect.top) * uint64_t(x11::bytes_per_pixel(m_framebuffer.format));
    // Without a surface there is nothing to damage: a new one is shown whole.
    if (m_surface)
      add_damage(rect);
  }
  // Called even when no rectangle survived the clipping: damage kept from an earlier call, when no
  // buffer was free, may go out now.
  commit_frame();
  wl_display_flush(m_display);
}

// While no frame callback comes (the output off, the surface hidden) the
// written rectangles pile up: past a bound they are kept as their bounds.
void WaylandDisplay::add_damage(ScreenRect rect)
{
  constexpr size_t MAX_DAMAGE_PIECES = 256;
  m_damage.push_back(rect);
  keep_within(m_damage, MAX_DAMAGE_PIECES);
}

// The buffer the next frame goes into: one the compositor has released, a
// new one while there are fewer than the most, else none (the frame waits).
ShmBuffer* WaylandDisplay::free_buffer()
{
  for (auto& buffer : m_buffers)
    if (!buffer->busy())
      return buffer.get();
  if (m_buffers.size() >= MAX_BUFFERS)
    return nullptr;
  // The buffer holds the enlarged picture: a 240 by 320 screen at scale 2 needs 480 by 640 pixels
  // with a stride of 1920 bytes.
  int scale = m_options.mode == Mode::DeviceWindow ? m_options.scale : 1;
  int width = m_framebuffer.width * scale, height = m_framebuffer.height * scale;
  std::unique_ptr<ShmBuffer> buffer = ShmBuffer::create(m_shm, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  if (!buffer)
    return nullptr;
  // A new buffer holds none of the picture yet, so the whole screen is stale in it. Stale
  // rectangles are in device pixels, not in buffer pixels.
  buffer->add_stale({ 0, 0, m_framebuffer.width, m_framebuffer.height });
  m_buffers.push_back(std::move(buffer));
  return m_buffers.back().get();
}

// Sends what was written since the last frame, when the compositor is ready
// for one: the buffer is brought up to date, and only the new rectangles
// are damaged.
void WaylandDisplay::commit_frame()
{
  // The shell protocols forbid attaching a buffer before the first configure, and a pending
  // callback means the last frame is still on its way. The first frame goes out even without
  // damage, since the surface has nothing to show until then.
  if (!m_surface || !m_configured || m_frame_callback || (m_damage.empty() && m_first_frame_done))
    return;
  // Fetched before the damage is shared out, so that a buffer made just now is among m_buffers. If
  // there is none, m_damage stays as it is for a later call.
  ShmBuffer* buffer = free_buffer();
  if (!buffer)
    return;
  // Every buffer lacks what was just written; this one is brought up to date now.
  for (auto& each : m_buffers)
    for (const ScreenRect& rect : m_damage)
      each->add_stale(rect);
  int scale = m_options.mode == Mode::DeviceWindow ? m_options.scale : 1;
  x11::ImageView view { buffer->width(), buffer->height(), ScreenFormat::Xrgb8888, buffer->stride(), buffer->pixels() };
  // A buffer may have missed several frames. If A took frame 1 with rectangle r1 and B takes frame
  // 2 with r2, B still lacks r1, so both are copied into it while r2 alone is reported as damage.
  for (const ScreenRect& rect : buffer->stale()) {
    x11::copy_scaled(m_framebuffer, rect, scale, view);
    m_stats.bytes_copied += uint64_t(rect.right - rect.left) * uint64_t(rect.bottom - rect.top) * uint64_t(scale * scale) * 4;
  }
  buffer->stale().clear();
  wl_surface_attach(m_surface, buffer->get(), 0, 0);
  if (!m_first_frame_done) {
    // The largest extent stands for the whole surface, whatever its size.
    wl_surface_damage_buffer(m_surface, 0, 0, INT32_MAX, INT32_MAX);
    m_stats.bytes_attached += uint64_t(buffer->stride()) * uint64_t(buffer->height());
  }
  // Empty for the first frame, whose damage is already reported as a whole.
  for (const ScreenRect& rect : m_first_frame_done ? m_damage : std::vector<ScreenRect> {}) {
    ScreenRect area = scaled(rect, scale);
    // Takes a corner and a size in buffer pixels, so the device scale counts here and the
    // surface's buffer scale does not.
    wl_surface_damage_buffer(m_surface, area.left, area.top, area.right - area.left, area.bottom - area.top);
    m_stats.bytes_attached += uint64_t(area.right - area.left) * uint64_t(area.bottom - area.top) * 4;
  }
  m_damage.clear();
  // Must come before the commit, because the request belongs to the commit that follows it. Until
  // it is answered, m_frame_callback holds back further frames.
  m_frame_callback = wl_surface_frame(m_surface);
  wl_callback_add_listener(m_frame_callback, &FRAME_LISTENER, this);
  wl_surface_commit(m_surface);
  // From here free_buffer() passes this buffer over until it is no longer busy, so that nothing is
  // drawn into pixels the compositor may be reading.
  buffer->set_busy();
  ++m_stats.frames;
}

void WaylandDisplay::frame_done()
{
  // The callback has to be cleared before commit_frame(), which returns early while one is set.
  // With m_first_frame_done also set, an empty m_damage sends nothing, so an idle screen stops
  // asking for callbacks.
  wl_callback_destroy(m_frame_callback);
  m_frame_callback = nullptr;
  m_first_frame_done = true;
  commit_frame();
}

// Reads and dispatches what the compositor sent, waiting at most
// `timeout_ms` (-1: however long) for something to come. False once the
// connection is gone.
bool WaylandDisplay::dispatch(int timeout_ms)
{
  if (m_lost)
    return false;
  // Fails as long as events already read wait in the queue. They are dispatched first, or the poll
  // below could sleep while there is work to do.
  while (wl_display_prepare_read(m_display) != 0)
    if (wl_display_dispatch_pending(m_display) < 0)
      return false;
  // EAGAIN means the socket is full for now; the rest stays queued for a later flush. After a
  // successful prepare, each way out must either read or cancel.
  if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(m_display);
    return false;
  }
  // poll() ignores a descriptor of -1, so without an instance socket the compositor's alone is
  // waited on.
  pollfd waits[2] { { wl_display_get_fd(m_display), POLLIN, 0 }, { m_instance ? m_instance->fd() : -1, POLLIN, 0 } };
  int ready = poll(waits, 2, timeout_ms);
  pollfd& wait = waits[0];
  if (waits[1].revents & POLLIN)
    serve_instance_requests();
  if (ready > 0 && (wait.revents & POLLIN)) {
    if (wl_display_read_events(m_display) < 0)
      return false;
  } else {
    // Also reached on a timeout and when a signal interrupts poll(); neither counts as a lost
    // connection.
    wl_display_cancel_read(m_display);
    if (ready > 0 && (wait.revents & (POLLHUP | POLLERR)))
      return false;
  }
  // The listeners run here, filling m_batch and m_buttons. A protocol error ends the connection
  // just as a closed socket does.
  return wl_display_dispatch_pending(m_display) >= 0 && wl_display_get_error(m_display) == 0;
}

WaitResult WaylandDisplay::wait_for_input(std::optional<Milliseconds> deadline_ms, InputSink& sink)
{
  for (bool first = true;; first = false) {
    // Set when a batch with PowerOff was delivered, so the program gets that event first and
    // Exhausted from the next call on.
    if (m_off)
      return WaitResult::Exhausted;
    // Takes in what has already arrived without waiting, so a frame callback that is there can end
    // a hold. The m_lost test keeps the closing events from being queued twice.
    if (!dispatch(0) && !m_lost) {
      m_lost = true;
      switch_off();
    }
    if (!m_buttons.empty()) {
      std::vector<int> buttons;
      // Emptied before the handlers run, so that a press queued meanwhile lands in a fresh list
      // and does not disturb the loop.
      buttons.swap(m_buttons);
      for (int button : buttons)
        m_button_handler(button);
      if (m_batch.empty())
        return WaitResult::InputDelivered;
    }
    Milliseconds now = now_ms();
    bool past = deadline_ms && now >= *deadline_ms;
    // Only motion while a frame is on its way: it waits for the frame
    // callback, collapsing into the latest position meanwhile, but never
    // longer than a slow refresh (no callbacks come while the output is off).
    bool only_motion = std::all_of(m_batch.events().begin(), m_batch.events().end(), [](const InputEvent& e) { return e.kind == InputKind::StylusMove; });
    if (m_batch.empty() || !only_motion)
      m_held_since.reset();
    else if (!m_held_since)
      m_held_since = now;
    // Motion already there in the first round goes out at once; the hold applies to later rounds.
    // Motion held since 100 ms still waits at 130 and is delivered at 150, or earlier if the
    // callback or the deadline comes.
    bool hold = m_frame_callback && only_motion && !first && !past && m_held_since && now - *m_held_since < MAX_MOTION_HOLD_MS;
    if (!m_batch.empty() && !hold) {
      m_held_since.reset();
      m_off = std::any_of(m_batch.events().begin(), m_batch.events().end(), [](const InputEvent& e) { return e.kind == InputKind::PowerOff; });
      m_batch.deliver_to(sink);
      return WaitResult::InputDelivered;
    }
    if (past)
      return WaitResult::TimedOut;
    // Capped so that a far deadline fits an int; without a deadline, -1 waits as long as it takes.
    // With 60 ms left and motion held, the wait is cut to 50.
    int timeout = deadline_ms ? int(std::min<Milliseconds>(*deadline_ms - now, INT_MAX)) : -1;
    if (!m_batch.empty())
      timeout = timeout < 0 ? int(MAX_MOTION_HOLD_MS) : std::min(timeout, int(MAX_MOTION_HOLD_MS));
    if (!dispatch(timeout) && !m_lost) {
      m_lost = true;
      switch_off();
    }
  }
}

std::string WaylandDisplay::exhausted_message() const
{
  if (m_lost)
    return m_options.mode == Mode::DeviceWindow ? "device: the Wayland compositor went away; the device is switched off" : "device: the Wayland compositor went away";
  if (m_closed)
    return "device: its window was closed; the device is switched off";
  return "device: the device is switched off";
}

// The device goes off as the handheld does: the running program loses the
// activation first, then no more input comes.
void WaylandDisplay::switch_off()
{
  m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
  m_batch.add({ InputKind::PowerOff, 0, 0, 0 });
}

void WaylandDisplay::window_changed(const TopLevelWindow& window)
{
  if (m_options.mode != Mode::Desktop || m_lost || window.class_name == HOME_SCREEN_CLASS)
    return;
  if (window.visible) {
    // Repeated notices about the same window change nothing in the set, while the map takes the
    // latest title. The surface comes with the first shown window and goes with the last.
    m_shown_windows.insert(window.id);
    m_windows[window.id] = window;
  } else {
    m_shown_windows.erase(window.id);
    m_windows.erase(window.id);
  }
  if (!m_shown_windows.empty() && !m_surface)
    create_surface();
  else if (m_shown_windows.empty() && m_surface)
    destroy_surface();
}

void WaylandDisplay::window_destroyed(uintptr_t id)
{
  m_windows.erase(id);
  // Erasing an id that was not shown yields 0 and ends here; the surface goes when this very
  // window was the last one shown.
  if (m_options.mode != Mode::Desktop || !m_shown_windows.erase(id) || !m_shown_windows.empty())
    return;
  destroy_surface();
}

// A later instance asks the first through the socket; the first answers
// from its own windows.
std::optional<uintptr_t> WaylandDisplay::find_foreign_window(const std::u16string* class_name, const std::u16string* title)
{
  return m_instance && !m_lost ? m_instance->ask_find(class_name, title) : std::nullopt;
}

bool WaylandDisplay::activate_foreign_window(uintptr_t window) { return m_instance && !m_lost && m_instance->ask_activate(window); }

// Reached from dispatch(), so another instance is answered when this one gets round to its events.
void WaylandDisplay::serve_instance_requests()
{
  InstanceRequests requests;
  requests.find = [this](const std::u16string* class_name, const std::u16string* title) { return own_window(class_name, title); };
  requests.activate = [this](uintptr_t id) { return come_forward(id); };
  m_instance->serve(requests);
}

std::optional<uintptr_t> WaylandDisplay::own_window(const std::u16string* class_name, const std::u16string* title) const
{
  // A null criterion matches every window. With several matches the lowest id wins, as the map is
  // ordered by id.
  for (const auto& [id, window] : m_windows)
    if ((!class_name || *class_name == window.class_name) && (!title || *title == window.title))
      return id;
  return std::nullopt;
}

// Asked to come forward: the compositor is asked to activate our surface
// where it offers activation; the surface is over everything already.
bool WaylandDisplay::come_forward(uintptr_t id)
{
  // False tells the asker that the window is no longer among the visible ones. A known window
  // gives true even where no activation can be asked for.
  if (!m_windows.count(id))
    return false;
  if (m_activation && m_surface) {
    static const xdg_activation_token_v1_listener token_listener {
      [](void* data, xdg_activation_token_v1* token, const char* text) {
        // The token comes in a later event, when the surface may be gone; activation_token()
        // therefore tests it again.
        self(data)->activation_token(text);
        xdg_activation_token_v1_destroy(token);
      },
    };
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(m_activation);
    xdg_activation_token_v1_add_listener(token, &token_listener, this);
    xdg_activation_token_v1_set_surface(token, m_surface);
    xdg_activation_token_v1_commit(token);
    // dispatch() has already done its flush when it serves this request, so the token request is
    // sent from here.
    wl_display_flush(m_display);
  }
  return true;
}

void WaylandDisplay::activation_token(const char* token)
{
  if (m_activation && m_surface)
    xdg_activation_v1_activate(m_activation, token, m_surface);
}

}
