#include "platform/device/x11/x11_display.h"

#include "platform/device/x11/keys.h"
#include "platform/device/x11/window_marks.h"

#include <xcb/xcb_keysyms.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace device::x11 {

// Owns the keyboard table that key() looks keysyms up in, and frees it with the display.
struct X11Display::KeySymbols {
  xcb_key_symbols_t* table;
  ~KeySymbols() { xcb_key_symbols_free(table); }
};

namespace {

// Motion is asked for only while button 1 is held, as a stylus has no position when it is lifted.
// The structure events bring MapNotify and DestroyNotify for our windows.
constexpr uint32_t INPUT_EVENTS = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_1_MOTION
    | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

constexpr std::u16string_view HOME_SCREEN_CLASS = u"DesktopExplorerWindow";

ScreenRect intersect(ScreenRect a, ScreenRect b)
{
  return { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
}

ScreenRect scaled(ScreenRect rect, int scale) { return { rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale }; }

void set_atoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, std::initializer_list<xcb_atom_t> atoms)
{
  std::vector<xcb_atom_t> list(atoms);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, uint32_t(list.size()), list.data());
}

// X draws in 16-bit signed coordinates: no window is wider or higher.
constexpr int LARGEST_WINDOW_SIDE = 32767;
// The device's own smallest screen: room for the task bar and the menu bar
// (26 pixels each) and for the program between them.
constexpr int SMALLEST_SCREEN_SIDE = 64;

// Why the device window cannot be made at this size and scale, naming the
// largest that fits; empty when it can. Checked before any memory is taken.
std::string window_size_problem(const X11Options& options)
{
  int64_t width = int64_t(options.width) * options.scale, height = int64_t(options.height) * options.scale;
  if (width <= LARGEST_WINDOW_SIDE && height <= LARGEST_WINDOW_SIDE)
    return {};
  int side = std::max(options.width, options.height);
  int largest_scale = LARGEST_WINDOW_SIDE / std::max(side, 1);
  int largest_side = LARGEST_WINDOW_SIDE / options.scale;
  std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
  std::string message = "device: --size " + size + " at --scale " + std::to_string(options.scale) + " makes a window of "
      + std::to_string(width) + "x" + std::to_string(height) + " pixels, and an X window is at most "
      + std::to_string(LARGEST_WINDOW_SIDE) + " each way; the largest that fits is ";
  if (largest_scale >= 1)
    message += "--scale " + std::to_string(largest_scale) + " at this size, or ";
  return message + "--size " + std::to_string(std::min(options.width, largest_side)) + "x"
      + std::to_string(std::min(options.height, largest_side)) + " at this scale";
}

// On the desktop the device's screen is the X screen.
std::string screen_size_problem(const X11Options& options, const xcb_screen_t& screen)
{
  if (options.mode != Mode::Desktop
      || (screen.width_in_pixels >= SMALLEST_SCREEN_SIDE && screen.height_in_pixels >= SMALLEST_SCREEN_SIDE))
    return {};
  return "device: the X screen is " + std::to_string(screen.width_in_pixels) + "x" + std::to_string(screen.height_in_pixels)
      + " pixels, and the device needs at least " + std::to_string(SMALLEST_SCREEN_SIDE) + "x"
      + std::to_string(SMALLEST_SCREEN_SIDE) + ": room for its task bar and menu bar (26 pixels each) and the program between them";
}

// A connection that failed while a new one still reaches the server was
// ended by the server at another client's request (XKillClient, as xkill
// does): the server did not go away.
bool server_still_answers(const std::string& requested)
{
  const char* variable = std::getenv("DISPLAY");
  std::string name = !requested.empty() ? requested : variable ? variable : "";
  if (name.empty() || (name[0] != ':' && !name.starts_with("unix:")))
    return false; // a remote server that went away could keep a new connection waiting
  xcb_connection_t* probe = xcb_connect(name.c_str(), nullptr);
  bool answers = xcb_connection_has_error(probe) == 0;
  xcb_disconnect(probe);
  return answers;
}

}

std::unique_ptr<X11Display> X11Display::open(const X11Options& options, OpenError& error)
{
  if (options.mode == Mode::DeviceWindow && (options.scale < 1 || options.scale > 8)) {
    error = { 2, "device: the scale must be a whole number from 1 to 8" };
    return nullptr;
  }
  if (std::string problem = options.mode == Mode::DeviceWindow ? window_size_problem(options) : ""; !problem.empty()) {
    error = { 2, problem };
    return nullptr;
  }
  std::unique_ptr<Connection> connection = Connection::open(options.display_name, error);
  if (!connection)
    return nullptr;
  if (std::string problem = screen_size_problem(options, *connection->screen()); !problem.empty()) {
    error = { EXIT_UNSUPPORTED_DISPLAY, problem };
    return nullptr;
  }
  std::unique_ptr<X11Display> display(new X11Display(options, std::move(connection)));
  if (display->m_connection->failed()) {
    error = { EXIT_DISPLAY_LOST, "device: the X server closed the connection while the device came up" };
    return nullptr;
  }
  return display;
}

X11Display::X11Display(const X11Options& options, std::unique_ptr<Connection> connection)
    : m_options(options)
    , m_connection(std::move(connection))
    , m_start(std::chrono::steady_clock::now())
{
  xcb_connection_t* c = m_connection->get();
  xcb_screen_t* screen = m_connection->screen();
  m_window_manager = m_connection->window_manager_running();
  m_protocols = m_connection->atom("WM_PROTOCOLS");
  m_delete_window = m_connection->atom("WM_DELETE_WINDOW");
  m_keys.reset(new KeySymbols { xcb_key_symbols_alloc(c) });
  m_gc = xcb_generate_id(c);
  uint32_t no_exposures = 0;
  xcb_create_gc(c, m_gc, screen->root, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);

  if (m_options.mode == Mode::Desktop) {
    m_options.width = screen->width_in_pixels;
    m_options.height = screen->height_in_pixels;
    m_options.format = m_connection->format();
    m_options.scale = 1;
  }
  int scale = m_options.scale;
  m_image = std::make_unique<ImageBuffer>(*m_connection, m_options.width * scale, m_options.height * scale, m_options.transport);
  const ImageView& view = m_image->view();
  m_direct = scale == 1 && m_options.format == view.format;
  if (m_direct) {
    m_framebuffer = Framebuffer { view.width, view.height, view.format, view.stride, view.pixels, m_image->transport() == Transport::SharedMemory };
  } else {
    int stride = (m_options.width * bytes_per_pixel(m_options.format) + 3) & ~3;
    m_screen_memory.assign(size_t(stride) * size_t(m_options.height), 0);
    m_framebuffer = Framebuffer { m_options.width, m_options.height, m_options.format, stride, m_screen_memory.data() };
  }

  // A cursor with no pixels: the handheld shows none while the stylus is down.
  xcb_pixmap_t blank = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, blank, screen->root, 1, 1);
  xcb_gcontext_t clear = xcb_generate_id(c);
  uint32_t zero = 0;
  xcb_create_gc(c, clear, blank, XCB_GC_FOREGROUND, &zero);
  xcb_rectangle_t pixel { 0, 0, 1, 1 };
  xcb_poly_fill_rectangle(c, blank, clear, 1, &pixel);
  m_hidden_cursor = xcb_generate_id(c);
  xcb_create_cursor(c, m_hidden_cursor, blank, blank, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_gc(c, clear);
  xcb_free_pixmap(c, blank);

  if (m_options.mode == Mode::Desktop) {
    // The home screen: the desktop as it is now. The program comes up
    // meanwhile; its first use of the screen's pixels waits (settle).
    m_image->begin_get(screen->root);
    m_settling = true;
  } else {
    m_image->populate();
    create_device_window();
  }
  xcb_flush(c);
}

X11Display::~X11Display()
{
  xcb_connection_t* c = m_connection->get();
  for (auto& [id, mirror] : m_mirrors)
    xcb_destroy_window(c, mirror.x_window);
  if (m_device_window)
    xcb_destroy_window(c, m_device_window);
  xcb_free_cursor(c, m_hidden_cursor);
  xcb_free_gc(c, m_gc);
  if (m_taking)
    xcb_discard_reply(c, m_taking->sequence);
  m_image.reset();
  xcb_flush(c);
}

// A window over the desktop has no background: until the device's pixels
// reach it, the screen keeps what it showed, with no flash of black.
xcb_window_t X11Display::create_window(ScreenRect rect, bool override_redirect)
{
  xcb_connection_t* c = m_connection->get();
  xcb_screen_t* screen = m_connection->screen();
  xcb_window_t window = xcb_generate_id(c);
  bool desktop = m_options.mode == Mode::Desktop;
  // The values must stand in the order of their mask bits, lowest first: background,
  // override-redirect, event mask. The background is a pixmap setting in desktop mode and a pixel
  // otherwise, matching the mask chosen below.
  uint32_t values[] = { desktop ? uint32_t(XCB_BACK_PIXMAP_NONE) : screen->black_pixel, override_redirect ? 1u : 0u, INPUT_EVENTS };
  // X refuses windows of zero width or height, so an empty rectangle still gets one pixel.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(rect.left), int16_t(rect.top), uint16_t(std::max(1, rect.right - rect.left)),
      uint16_t(std::max(1, rect.bottom - rect.top)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
      (desktop ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL) | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  // Announcing WM_DELETE_WINDOW makes a window manager send the message handled in translate when
  // the user closes the window, instead of cutting the connection.
  set_atoms(c, window, m_protocols, { m_delete_window });
  return window;
}

void X11Display::create_device_window()
{
  xcb_connection_t* c = m_connection->get();
  int width = m_options.width * m_options.scale, height = m_options.height * m_options.scale;
  m_device_window = create_window({ 0, 0, width, height }, false);
  // Fixed size: the device's screen does not stretch.
  uint32_t hints[18] {};
  hints[0] = 16 | 32; // PMinSize | PMaxSize
  // Words 5 and 6 are the minimum width and height, 7 and 8 the maximum. Making them equal is what
  // fixes the size.
  hints[5] = hints[7] = uint32_t(width);
  hints[6] = hints[8] = uint32_t(height);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_device_window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  const std::string& title = m_options.title;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_device_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()), title.data());
  // The length of 30 is two names of 14 characters, each with its ending zero; the last zero is
  // the literal's own terminator.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_device_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 30, "vitrelo-device\0Vitrelo-device");
  xcb_map_window(c, m_device_window);
}

// A window manager that gives the device window more than its fixed size
// (one that maximises every window) gets the device's screen centred in it,
// on the window's plain background.
void X11Display::device_window_resized(int width, int height)
{
  int screen_x = std::max(0, (width - m_options.width * m_options.scale) / 2);
  int screen_y = std::max(0, (height - m_options.height * m_options.scale) / 2);
  if (screen_x == m_screen_x && screen_y == m_screen_y)
    return;
  m_screen_x = screen_x;
  m_screen_y = screen_y;
  // The background everywhere, then an Expose of the whole window repaints
  // the screen where it now lies.
  xcb_clear_area(m_connection->get(), 1, m_device_window, 0, 0, 0, 0);
}

// Counts from the construction of the display on a steady clock, so changes of the system time do
// not move it. Deadlines given to wait_for_input are on this same scale.
Milliseconds X11Display::now_ms() const
{
  return Milliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

void X11Display::settle()
{
  if (!m_settling)
    return;
  m_settling = false;
  m_image->finish_get();
}

void X11Display::present(std::span<const ScreenRect> written)
{
  if (m_lost)
    return;
  settle();
  await_taken(); // a scaled copy writes the shared image
  for (ScreenRect rect : written) {
    rect = intersect(rect, { 0, 0, m_framebuffer.width, m_framebuffer.height });
    if (rect.empty())
      continue;
    m_stats.bytes_written += uint64_t(rect.right - rect.left) * uint64_t(rect.bottom - rect.top) * uint64_t(bytes_per_pixel(m_framebuffer.format));
    if (!m_direct)
      copy_scaled(m_framebuffer, rect, m_options.scale, m_image->view());
    put_area(rect);
  }
  ++m_stats.presents;
  // The server reads shared memory when it runs the request: the reply to
  // a request sent after it says the frame was taken whole. It is awaited
  // only when the device draws again, so that the program goes back to its
  // input while the server copies.
  if (m_image->transport() == Transport::SharedMemory)
    m_taking = xcb_get_input_focus(m_connection->get());
  xcb_flush(m_connection->get());
}

Framebuffer& X11Display::framebuffer()
{
  settle();
  await_taken();
  return m_framebuffer;
}

void X11Display::await_taken()
{
  if (m_taking)
    XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(m_connection->get(), *std::exchange(m_taking, std::nullopt), nullptr));
}

// Pushes a device rectangle to every X window that shows part of it.
void X11Display::put_area(ScreenRect rect)
{
  if (m_device_window) {
    ScreenRect area = scaled(rect, m_options.scale);
    m_stats.bytes_pushed += m_image->put(m_device_window, m_gc, area, area.left + m_screen_x, area.top + m_screen_y);
    return;
  }
  for (auto& [id, mirror] : m_mirrors) {
    ScreenRect part = intersect(rect, mirror.rect);
    if (mirror.mapped && !part.empty())
      m_stats.bytes_pushed += m_image->put(mirror.x_window, m_gc, part, part.left - mirror.rect.left, part.top - mirror.rect.top);
  }
}

void X11Display::repaint(xcb_window_t window, ScreenRect exposed)
{
  settle();
  if (window == m_device_window) {
    ScreenRect area = intersect({ exposed.left - m_screen_x, exposed.top - m_screen_y, exposed.right - m_screen_x, exposed.bottom - m_screen_y },
        { 0, 0, m_options.width * m_options.scale, m_options.height * m_options.scale });
    if (!area.empty())
      m_image->put(window, m_gc, area, area.left + m_screen_x, area.top + m_screen_y);
    return;
  }
  for (auto& [id, mirror] : m_mirrors)
    if (mirror.x_window == window) {
      ScreenRect area { exposed.left + mirror.rect.left, exposed.top + mirror.rect.top, exposed.right + mirror.rect.left, exposed.bottom + mirror.rect.top };
      m_image->put(window, m_gc, area, exposed.left, exposed.top);
    }
}

WaitResult X11Display::wait_for_input(std::optional<Milliseconds> deadline_ms, InputSink& sink)
{
  xcb_connection_t* c = m_connection->get();
  for (;;) {
    if (m_off)
      return WaitResult::Exhausted;
    uint64_t coalesced = m_batch.coalesced();
    read_events();
    // Motions were coalesced: a burst is coming in, and its rest may still
    // be on the way. A round trip brings whatever the server sent before
    // it, so that the program draws the burst's last position, not one on
    // the way there.
    if (m_batch.coalesced() != coalesced) {
      XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      read_events();
    }
    if (m_connection->failed() && !m_lost) {
      m_lost = true;
      m_killed = server_still_answers(m_options.display_name);
      switch_off();
    }
    if (!m_buttons.empty()) {
      std::vector<int> buttons;
      buttons.swap(m_buttons);
      for (int button : buttons)
        m_button_handler(button);
      if (m_batch.empty())
        return WaitResult::InputDelivered;
    }
    if (!m_batch.empty()) {
      m_off = std::any_of(m_batch.events().begin(), m_batch.events().end(), [](const InputEvent& e) { return e.kind == InputKind::PowerOff; });
      m_batch.deliver_to(sink);
      return WaitResult::InputDelivered;
    }
    Milliseconds now = now_ms();
    if (deadline_ms && now >= *deadline_ms)
      return WaitResult::TimedOut;
    xcb_flush(c);
    int timeout = deadline_ms ? int(std::min<Milliseconds>(*deadline_ms - now, INT_MAX)) : -1;
    pollfd wait { xcb_get_file_descriptor(c), POLLIN, 0 };
    poll(&wait, 1, timeout);
  }
}

std::string X11Display::exhausted_message() const
{
  if (m_killed)
    return "device: the X server ended the device's connection at another client's request (as xkill does); the device is switched off";
  if (m_lost)
    return m_device_window ? "device: the X server went away; the device is switched off" : "device: the X server went away";
  if (m_closed)
    return "device: its window was closed; the device is switched off";
  return "device: the device is switched off";
}

void X11Display::read_events()
{
  while (XcbReply<xcb_generic_event_t> event { xcb_poll_for_event(m_connection->get()) })
    translate(event.get());
}

void X11Display::translate(xcb_generic_event_t* event)
{
  switch (event->response_type & 0x7f) {
  case XCB_BUTTON_PRESS:
  case XCB_BUTTON_RELEASE: {
    auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
    if (button->detail == 1)
      stylus((event->response_type & 0x7f) == XCB_BUTTON_PRESS ? InputKind::StylusDown : InputKind::StylusUp,
          m_device_window ? button->event_x : button->root_x, m_device_window ? button->event_y : button->root_y);
    break;
  }
  case XCB_MOTION_NOTIFY: {
    auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
    if (m_stylus_down)
      stylus(InputKind::StylusMove, m_device_window ? motion->event_x : motion->root_x, m_device_window ? motion->event_y : motion->root_y);
    break;
  }
  case XCB_KEY_PRESS:
  case XCB_KEY_RELEASE:
    key(reinterpret_cast<xcb_key_press_event_t*>(event), (event->response_type & 0x7f) == XCB_KEY_PRESS);
    break;
  case XCB_EXPOSE: {
    auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
    repaint(expose->window, { expose->x, expose->y, expose->x + expose->width, expose->y + expose->height });
    break;
  }
  case XCB_MAP_NOTIFY: {
    // The program's window takes the keyboard when it appears, as the
    // handheld's active window has it.
    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
    if (!m_device_window && ours(map->window))
      xcb_set_input_focus(m_connection->get(), XCB_INPUT_FOCUS_PARENT, map->window, XCB_CURRENT_TIME);
    break;
  }
  case XCB_FOCUS_OUT: {
    auto* focus = reinterpret_cast<xcb_focus_out_event_t*>(event);
    bool real_change = (focus->mode == XCB_NOTIFY_MODE_NORMAL || focus->mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
        && focus->detail != XCB_NOTIFY_DETAIL_INFERIOR && focus->detail != XCB_NOTIFY_DETAIL_POINTER;
    if (!m_device_window && real_change)
      focus_moved_away();
    break;
  }
  case XCB_CLIENT_MESSAGE: {
    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (message->type == m_protocols && message->data.data32[0] == m_delete_window && ours(message->window)) {
      m_closed = true;
      // The device window switches the device off; a program's window on
      // the desktop closed by the window manager is left by the user, as
      // when another window takes the activation.
      if (m_device_window)
        switch_off();
      else
        m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
    }
    break;
  }
  case XCB_DESTROY_NOTIFY: {
    // Another client destroyed a window of ours (xkill, a window manager's
    // forced close): as when it is closed.
    auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
    if (destroyed->window == m_device_window) {
      m_closed = true;
      switch_off();
    } else if (ours(destroyed->window)) {
      m_closed = true;
      m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
    }
    break;
  }
  case XCB_CONFIGURE_NOTIFY: {
    auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    if (configure->window == m_device_window)
      device_window_resized(configure->width, configure->height);
    break;
  }
  case XCB_MAPPING_NOTIFY:
    xcb_refresh_keyboard_mapping(m_keys->table, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
    break;
  default:
    break;
  }
}

// The device goes off as the handheld does: the running program loses the
// activation first (and ends, as it does then), then no more input comes.
void X11Display::switch_off()
{
  // These only join the batch, behind any input already there; m_off is set when wait_for_input
  // delivers them.
  m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
  m_batch.add({ InputKind::PowerOff, 0, 0, 0 });
}

void X11Display::stylus(InputKind kind, int x, int y)
{
  if (kind == InputKind::StylusMove && !m_stylus_down)
    return;
  if (m_device_window) {
    x = std::clamp((x - m_screen_x) / m_options.scale, 0, m_options.width - 1);
    y = std::clamp((y - m_screen_y) / m_options.scale, 0, m_options.height - 1);
  }
  if (kind == InputKind::StylusUp && !m_stylus_down)
    return;
  m_stylus_down = kind != InputKind::StylusUp;
  if (kind != InputKind::StylusMove && !m_device_window)
    set_cursor_hidden(m_stylus_down);
  m_batch.add({ kind, x, y, 0 });
}

void X11Display::key(xcb_key_press_event_t* event, bool down)
{
  bool shift = event->state & XCB_MOD_MASK_SHIFT;
  bool control = event->state & XCB_MOD_MASK_CONTROL;
  uint32_t base = xcb_key_symbols_get_keysym(m_keys->table, event->detail, 0);
  // Column 1 holds the shifted keysym. The unshifted one above stays the basis for virtual keys
  // and hardware buttons.
  uint32_t typed = xcb_key_symbols_get_keysym(m_keys->table, event->detail, shift ? 1 : 0);
  KeyMeaning meaning = key_meaning(base, typed, control);
  if (meaning.hardware_button) {
    // A press goes to the handler, by way of wait_for_input, when one is set, and into the batch
    // as an ordinary event when none is. Releases of these keys are dropped.
    if (down && m_button_handler)
      m_buttons.push_back(meaning.hardware_button);
    else if (down)
      m_batch.add({ InputKind::HardwareButton, 0, 0, uint32_t(meaning.hardware_button) });
    return;
  }
  if (meaning.virtual_key)
    m_batch.add({ down ? InputKind::KeyDown : InputKind::KeyUp, 0, 0, meaning.virtual_key });
  if (down)
    for (char16_t unit : meaning.characters)
      m_batch.add({ InputKind::Character, 0, 0, unit });
}

bool X11Display::ours(xcb_window_t window) const
{
  if (window == m_device_window)
    return true;
  return std::any_of(m_mirrors.begin(), m_mirrors.end(), [window](const auto& entry) { return entry.second.x_window == window; });
}

// The focus left one of our windows: the program loses the activation
// unless it went to another of its own windows.
void X11Display::focus_moved_away()
{
  xcb_connection_t* c = m_connection->get();
  XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_window_t focus = reply ? reply->focus : XCB_NONE;
  if (focus_fell_back(focus))
    take_focus_back();
  else if (!ours(focus) && !window_manager_holds(focus))
    m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
}

// A window manager may keep the focus on a window of its own (a frame, or
// the window it focuses when none is to have it) while ours come and go:
// no other program took it, unless that window frames another program's.
// A client's windows share the bits of their ids above the server's mask.
bool X11Display::window_manager_holds(xcb_window_t focus) const
{
  xcb_connection_t* c = m_connection->get();
  XcbReply<xcb_get_property_reply_t> check(xcb_get_property_reply(c,
      xcb_get_property(c, 0, m_connection->screen()->root, m_connection->atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
  xcb_window_t manager = XCB_NONE;
  if (check && check->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(check.get()) == 4)
    std::memcpy(&manager, xcb_get_property_value(check.get()), 4);
  uint32_t mask = xcb_get_setup(c)->resource_id_mask;
  auto client = [mask](xcb_window_t window) { return window & ~mask; };
  if (manager == XCB_NONE || client(focus) != client(manager))
    return false;
  uint32_t own = xcb_get_setup(c)->resource_id_base & ~mask;
  std::vector<xcb_window_t> below { focus };
  for (int depth = 0; depth < 3 && !below.empty(); ++depth) {
    std::vector<xcb_window_t> next;
    for (xcb_window_t window : below) {
      XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
      if (!tree)
        continue;
      xcb_window_t* children = xcb_query_tree_children(tree.get());
      next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
    }
    for (xcb_window_t child : next)
      if (client(child) != client(manager) && client(child) != own)
        return false;
    below = std::move(next);
  }
  return true;
}

// Without a window manager, X hands the focus of a window that goes (a
// closed dialog) back to the root, or to none: no other program took it.
bool X11Display::focus_fell_back(xcb_window_t focus) const
{
  return focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == m_connection->screen()->root;
}

// The program's topmost shown window takes the keyboard again, as the
// handheld activates the window below one that closes.
void X11Display::take_focus_back()
{
  xcb_connection_t* c = m_connection->get();
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_connection->screen()->root), nullptr));
  if (!tree)
    return;
  xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
    auto mirror = std::find_if(m_mirrors.begin(), m_mirrors.end(), [&](const auto& entry) { return entry.second.x_window == children[i]; });
    if (mirror != m_mirrors.end() && mirror->second.mapped) {
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, children[i], XCB_CURRENT_TIME);
      break;
    }
  }
}

void X11Display::set_cursor_hidden(bool hidden)
{
  // XCB_NONE removes the window's own cursor, and it shows its parent's again.
  uint32_t cursor = hidden ? m_hidden_cursor : XCB_NONE;
  for (auto& [id, mirror] : m_mirrors)
    xcb_change_window_attributes(m_connection->get(), mirror.x_window, XCB_CW_CURSOR, &cursor);
}

void X11Display::window_changed(const TopLevelWindow& window)
{
  // The device's home screen is the X desktop itself: it gets no window.
  if (m_options.mode != Mode::Desktop || m_lost || window.class_name == HOME_SCREEN_CLASS)
    return;
  // The first report of a window creates its mirror; later ones find it by id and update it.
  auto [entry, created] = m_mirrors.try_emplace(window.id);
  MirrorWindow& mirror = entry->second;
  if (created) {
    // Set to the size the window is created with, so that place_window sees no difference and
    // sends no needless configure request.
    mirror.rect = window.rect;
    // With no window manager the mirror is made override-redirect.
    mirror.x_window = create_window(window.rect, !m_window_manager);
  }
  // Done on each change, so a new title reaches the property, and before place_window, so that the
  // marks are there when the window is mapped.
  mark_window(*m_connection, mirror.x_window, window.class_name, window.title, window.id, uint32_t(getpid()));
  place_window(mirror, window);
  xcb_flush(m_connection->get());
}

void X11Display::place_window(MirrorWindow& mirror, const TopLevelWindow& window)
{
  xcb_connection_t* c = m_connection->get();
  ScreenRect screen { 0, 0, m_framebuffer.width, m_framebuffer.height };
  // True when the window covers the whole screen, including one that reaches beyond its edges.
  bool full_screen = intersect(window.rect, screen) == screen;
  // A window manager reads this property when a window is mapped, so it is written just before
  // each mapping and not while the window is shown.
  if (m_window_manager && !mirror.mapped && window.visible) {
    xcb_atom_t state = m_connection->atom("_NET_WM_STATE");
    if (full_screen)
      set_atoms(c, mirror.x_window, state, { m_connection->atom("_NET_WM_STATE_FULLSCREEN"), m_connection->atom("_NET_WM_STATE_ABOVE") });
    else
      set_atoms(c, mirror.x_window, state, { m_connection->atom("_NET_WM_STATE_ABOVE") });
  }
  if (!(window.rect == mirror.rect)) {
    mirror.rect = window.rect;
    uint32_t geometry[] = { uint32_t(window.rect.left), uint32_t(window.rect.top), uint32_t(std::max(1, window.rect.right - window.rect.left)),
      uint32_t(std::max(1, window.rect.bottom - window.rect.top)) };
    xcb_configure_window(c, mirror.x_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
  }
  if (window.visible && !mirror.mapped) {
    // Its first Expose puts the device's screen into it; until then the
    // screen keeps what it showed (the window has no background).
    xcb_map_window(c, mirror.x_window);
    // set_cursor_hidden reached the mirrors that existed when the stylus went down; one shown
    // during the stroke gets the hidden cursor here, and the release restores it with the others.
    if (m_stylus_down) {
      uint32_t cursor = m_hidden_cursor;
      xcb_change_window_attributes(c, mirror.x_window, XCB_CW_CURSOR, &cursor);
    }
  } else if (!window.visible && mirror.mapped) {
    xcb_unmap_window(c, mirror.x_window);
  }
  // put_area reads this flag to leave out windows that are not shown.
  mirror.mapped = window.visible;
}

void X11Display::window_destroyed(uintptr_t id)
{
  auto entry = m_mirrors.find(id);
  // The home screen has no mirror, so an unknown id is normal here.
  if (entry == m_mirrors.end())
    return;
  xcb_destroy_window(m_connection->get(), entry->second.x_window);
  m_mirrors.erase(entry);
  xcb_flush(m_connection->get());
}

xcb_window_t X11Display::x_window_of(uintptr_t id) const
{
  auto entry = m_mirrors.find(id);
  return entry == m_mirrors.end() ? 0 : entry->second.x_window;
}

// Returns the X window id itself, in the wider type, not a handle of the other process.
// activate_foreign_window takes the same value back.
std::optional<uintptr_t> X11Display::find_foreign_window(const std::u16string* class_name, const std::u16string* title)
{
  if (m_lost)
    return std::nullopt;
  return find_marked_window(*m_connection, class_name, title, uint32_t(getpid()));
}

bool X11Display::activate_foreign_window(uintptr_t window)
{
  // X window ids have 32 bits; a larger value cannot be one and would be cut to some other
  // window's id by the cast.
  if (m_lost || window > UINT32_MAX)
    return false;
  bring_forward(*m_connection, xcb_window_t(window));
  // Means that the request was made; a window manager may still decide otherwise.
  return true;
}

}
