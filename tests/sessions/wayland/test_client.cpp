/*
 * Connects to a compositor under test as an ordinary Wayland client and plays the user: it puts up
 * layer surfaces with known pixels and sends pointer and key events through virtual devices. The
 * constructor binds the globals and uploads a keymap; events come back through C listener tables
 * that forward to the public callbacks, which fill the members the other methods use. Requests are
 * only queued by libwayland, so the public actions end in a roundtrip. Callers check ready()
 * first, because the constructor leaves members null when the connection or a needed global is not
 * there.
 */
#include "tests/sessions/wayland/test_client.h"

#include "platform/device/wayland/layer_shell.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace testenv {
namespace {

// Each listener is registered with `this` as its data, so the cast gives back the client that
// registered it.
TestClient* self(void* data) { return static_cast<TestClient*>(data); }

const wl_registry_listener REGISTRY_LISTENER {
  [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) { self(data)->global(registry, name, interface, version); },
  [](void*, wl_registry*, uint32_t) {},
};

const zwlr_layer_surface_v1_listener LAYER_LISTENER {
  [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) { self(data)->configured(layer, serial); },
  [](void*, zwlr_layer_surface_v1*) {},
};

// Only the name event matters here, but libwayland aborts on an event whose handler is null, so
// each slot is filled with at least an empty function.
const wl_output_listener OUTPUT_LISTENER {
  [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
  [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
  [](void*, wl_output*) {},
  [](void*, wl_output*, int32_t) {},
  [](void* data, wl_output* output, const char* name) { self(data)->output_named(output, name); },
  [](void*, wl_output*, const char*) {},
};

// An anonymous file of `size` zero bytes that can be shared with the compositor by descriptor. The
// caller owns the descriptor; -1 means it could not be made.
int memory_file(size_t size)
{
  int fd = memfd_create("test-client", MFD_CLOEXEC);
  if (fd >= 0 && ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}

TestClient::TestClient(const std::string& socket_path, int width, int height, int scale)
    : m_width(width)
    , m_height(height)
    , m_scale(scale)
    , m_display(wl_display_connect(socket_path.c_str()))
{
  if (!m_display)
    return;
  wl_registry* registry = wl_display_get_registry(m_display);
  wl_registry_add_listener(registry, &REGISTRY_LISTENER, this);
  // The compositor announces its globals before it answers this roundtrip, so global() has run for
  // each of them when it returns.
  wl_display_roundtrip(m_display);
  wl_registry_destroy(registry);
  if (!m_seat || !m_pointer_manager || !m_keyboard_manager)
    return;
  m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_pointer_manager, m_seat);
  m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboard_manager, m_seat);
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // The evdev rules number keys as the kernel code plus 8, which tap_key() relies on when it
  // subtracts 8.
  xkb_rule_names names { "evdev", "pc105", "us", "", "" };
  m_keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_context_unref(context);
  char* text = xkb_keymap_get_as_string(m_keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  // The terminating NUL counts as part of the keymap's size.
  size_t size = std::strlen(text) + 1;
  int fd = memory_file(size);
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  std::memcpy(memory, text, size);
  munmap(memory, size);
  std::free(text);
  // The virtual keyboard protocol wants a keymap before the first key event. Closing the
  // descriptor right after is fine, since libwayland duplicates it when it queues the request.
  zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
  close(fd);
  sync();
}

TestClient::~TestClient()
{
  if (!m_display)
    return;
  if (m_keymap)
    xkb_keymap_unref(m_keymap);
  if (m_pointer)
    zwlr_virtual_pointer_v1_destroy(m_pointer);
  if (m_keyboard)
    zwp_virtual_keyboard_v1_destroy(m_keyboard);
  if (m_inhibitor)
    zwlr_input_inhibitor_v1_destroy(m_inhibitor);
  if (m_inhibit_manager)
    zwlr_input_inhibit_manager_v1_destroy(m_inhibit_manager);
  // A layer surface is a role on its wl_surface and has to go before it, hence this loop ahead of
  // the next.
  for (zwlr_layer_surface_v1* layer : m_layers)
    zwlr_layer_surface_v1_destroy(layer);
  for (wl_surface* surface : m_surfaces)
    wl_surface_destroy(surface);
  for (wl_buffer* buffer : m_buffers)
    wl_buffer_destroy(buffer);
  if (m_pointer_manager)
    zwlr_virtual_pointer_manager_v1_destroy(m_pointer_manager);
  if (m_keyboard_manager)
    zwp_virtual_keyboard_manager_v1_destroy(m_keyboard_manager);
  if (m_layer_shell)
    zwlr_layer_shell_v1_destroy(m_layer_shell);
  for (auto& placed : m_outputs)
    wl_output_destroy(placed.second);
  if (m_seat)
    wl_seat_destroy(m_seat);
  if (m_shm)
    wl_shm_destroy(m_shm);
  if (m_compositor)
    wl_compositor_destroy(m_compositor);
  // Comes last: the destroy calls above still need the connection's proxies and queue.
  wl_display_disconnect(m_display);
}

void TestClient::global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
  std::string_view which = interface;
  // Binding above the announced version is a protocol error, so the lower one wins: an offer of 6
  // with a highest of 4 binds 4, an offer of 3 binds 3. The compositor needs 4 for
  // wl_surface_damage_buffer, the output 4 for its name event.
  auto bind = [&](const wl_interface* type, uint32_t highest) { return wl_registry_bind(registry, name, type, std::min(version, highest)); };
  if (which == wl_compositor_interface.name)
    m_compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  else if (which == wl_shm_interface.name)
    m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  else if (which == wl_seat_interface.name && !m_seat)
    m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
  else if (which == wl_output_interface.name) {
    auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
    wl_output_add_listener(output, &OUTPUT_LISTENER, this);
    // The name stays empty until output_named() finds this entry by its proxy pointer.
    m_outputs.emplace_back("", output);
  } else if (which == zwlr_layer_shell_v1_interface.name)
    m_layer_shell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
  else if (which == zwlr_virtual_pointer_manager_v1_interface.name)
    m_pointer_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
  else if (which == zwlr_input_inhibit_manager_v1_interface.name)
    m_inhibit_manager = static_cast<zwlr_input_inhibit_manager_v1*>(bind(&zwlr_input_inhibit_manager_v1_interface, 1));
  else if (which == zwp_virtual_keyboard_manager_v1_interface.name)
    m_keyboard_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
}

void TestClient::configured(zwlr_layer_surface_v1* layer, uint32_t serial)
{
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  // Another surface of ours may be configured again meanwhile.
  if (layer == m_awaiting)
    m_configured = true;
}

void TestClient::output_named(wl_output* output, const char* name)
{
  for (auto& named : m_outputs)
    if (named.second == output)
      named.first = name;
}

// The outputs are named once the compositor has said their names.
wl_output* TestClient::named_output(const std::string& name)
{
  // Looks first, then sleeps 20 ms and dispatches new events, up to 100 times: a name that never
  // comes costs about two seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (auto& [named, output] : m_outputs)
      if (named == name)
        return output;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sync();
  }
  // As an output, null leaves the choice to the compositor.
  return nullptr;
}

void TestClient::sync() { wl_display_roundtrip(m_display); }

uint32_t TestClient::now()
{
  // Milliseconds cut to 32 bits wrap after about 49.7 days; the protocol gives timestamps no fixed
  // base, so only their differences count.
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Gives the surface its layer role and returns once the compositor has configured it. The caller
// may attach a buffer only after that; the client then owns both objects until its destructor.
zwlr_layer_surface_v1* TestClient::layer_surface(wl_surface* surface, uint32_t layer, bool keyboard, wl_output* output)
{
  zwlr_layer_surface_v1* layer_surface = zwlr_layer_shell_v1_get_layer_surface(m_layer_shell, surface, output, layer, "test");
  zwlr_layer_surface_v1_add_listener(layer_surface, &LAYER_LISTENER, this);
  if (keyboard) {
    // A surface not anchored to opposite edges must state its own size; take_keyboard() attaches a
    // buffer of the same 8 by 8.
    zwlr_layer_surface_v1_set_size(layer_surface, 8, 8);
    zwlr_layer_surface_v1_set_anchor(layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_surface, 1);
  } else {
    // Anchored to all four edges, the surface may leave its size at zero and is stretched to the
    // output. The zone of -1 keeps it from being moved aside for panels that reserve space.
    zwlr_layer_surface_v1_set_anchor(layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
        | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_surface, -1);
  }
  // Reset before the commit, or the configure of an earlier surface would end the wait at once.
  m_configured = false;
  m_awaiting = layer_surface;
  // This first commit carries no buffer; it is what asks for the configure.
  wl_surface_commit(surface);
  // Blocks for events until configured() sees this surface; a negative result means the connection
  // failed and ends the wait too.
  while (!m_configured && wl_display_dispatch(m_display) >= 0) {
  }
  m_surfaces.push_back(surface);
  m_layers.push_back(layer_surface);
  return layer_surface;
}

// Copies the picture, or plain grey when it is null, into shared memory. A picture must hold at
// least width × height RGB triples.
wl_buffer* TestClient::make_buffer(int width, int height, const device::Image* picture)
{
  size_t size = size_t(width) * size_t(height) * 4;
  int fd = memory_file(size);
  auto* pixels = static_cast<uint8_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    const uint8_t* rgb = picture ? &picture->rgb[i * 3] : nullptr;
    // Red 0x12, green 0x34, blue 0x56 become 0xff123456; XRGB8888 ignores the top byte.
    uint32_t pixel = rgb ? 0xff000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2] : 0xff808080u;
    std::memcpy(pixels + i * 4, &pixel, 4);
  }
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int32_t(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, so pool and descriptor can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  m_buffers.push_back(buffer);
  return buffer;
}

// The surfaces live as long as the connection: the compositor shows them
// until the client goes.
void TestClient::show_background(const device::Image& picture, const std::string& output)
{
  wl_surface* surface = wl_compositor_create_surface(m_compositor);
  // The picture is in output pixels: at scale 2, 1920 by 1080 covers 960 by 540 surface units, so
  // no pixel is resampled.
  wl_surface_set_buffer_scale(surface, m_scale);
  wl_output* on = output.empty() ? nullptr : named_output(output);
  layer_surface(surface, ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, false, on);
  wl_surface_attach(surface, make_buffer(picture.width, picture.height, &picture), 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, picture.width, picture.height);
  wl_surface_commit(surface);
  sync();
}

void TestClient::take_keyboard()
{
  // The inhibitor is requested once and kept; without that protocol the overlay's keyboard
  // interactivity alone has to do.
  if (m_inhibit_manager && !m_inhibitor)
    m_inhibitor = zwlr_input_inhibit_manager_v1_get_inhibitor(m_inhibit_manager);
  wl_surface* surface = wl_compositor_create_surface(m_compositor);
  layer_surface(surface, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, true);
  wl_surface_attach(surface, make_buffer(8, 8, nullptr), 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, 8, 8);
  wl_surface_commit(surface);
  sync();
}

void TestClient::move(int x, int y)
{
  m_x = x;
  m_y = y;
  // The position is sent as a fraction of the extents: x 960 of 1920 is the middle. Coordinates
  // must not be negative, as they are converted to unsigned.
  zwlr_virtual_pointer_v1_motion_absolute(m_pointer, now(), uint32_t(x), uint32_t(y), uint32_t(m_width), uint32_t(m_height));
  // A frame closes the group of pointer events that belong together.
  zwlr_virtual_pointer_v1_frame(m_pointer);
  sync();
}

void TestClient::press()
{
  zwlr_virtual_pointer_v1_button(m_pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
  zwlr_virtual_pointer_v1_frame(m_pointer);
  sync();
}

void TestClient::release()
{
  zwlr_virtual_pointer_v1_button(m_pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(m_pointer);
  sync();
}

// Leaves the button held at the end point, so the caller can look at the screen before calling
// release().
void TestClient::drag(int from_x, int from_y, int to_x, int to_y)
{
  move(from_x, from_y);
  press();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  move(to_x, to_y);
}

void TestClient::tap_key(uint32_t keysym)
{
  for (xkb_keycode_t code = xkb_keymap_min_keycode(m_keymap); code <= xkb_keymap_max_keycode(m_keymap); ++code) {
    const xkb_keysym_t* syms = nullptr;
    // Only the first layout's unshifted level is searched: 'a' is found at keycode 38 and sent as
    // 30, while 'A' matches no key and nothing is sent.
    if (xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, 0, &syms) > 0 && syms[0] == keysym) {
      zwp_virtual_keyboard_v1_key(m_keyboard, now(), code - 8, WL_KEYBOARD_KEY_STATE_PRESSED);
      zwp_virtual_keyboard_v1_key(m_keyboard, now(), code - 8, WL_KEYBOARD_KEY_STATE_RELEASED);
      sync();
      return;
    }
  }
}

}
