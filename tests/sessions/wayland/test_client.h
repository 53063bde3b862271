// The test's own Wayland client: a background surface showing a known
// picture pixel for pixel, a virtual pointer and keyboard that drive the
// seat (which has no devices of its own), and a surface that takes the
// keyboard away from whoever has it.
#pragma once

#include "platform/device/image_file.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct wl_surface;
struct wl_buffer;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct xkb_keymap;
struct zwlr_input_inhibit_manager_v1;
struct zwlr_input_inhibitor_v1;

namespace testenv {

class TestClient {
public:
  // `width` × `height`: the output's size in its pixels; `scale` its scale.
  TestClient(const std::string& socket_path, int width, int height, int scale);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool ready() const { return m_pointer && m_keyboard && m_layer_shell; }
  // Shows the picture (the output's size) as the desktop's background, on
  // the output of that name (empty: where the compositor puts it).
  void show_background(const device::Image& picture, const std::string& output = "");
  // The pointer to this pixel of the `width` × `height` the client was made
  // with (all outputs side by side, when there are several).
  void move(int x, int y);
  void press();
  void release();
  void drag(int from_x, int from_y, int to_x, int to_y);
  // A key by its keysym, pressed and released.
  void tap_key(uint32_t keysym);
  // Takes the seat's input for this client (as a lock screen does) and shows
  // an overlay surface that has the keyboard.
  void take_keyboard();
  void sync();

  void global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void configured(zwlr_layer_surface_v1* layer, uint32_t serial);
  void output_named(wl_output* output, const char* name);

private:
  zwlr_layer_surface_v1* layer_surface(wl_surface* surface, uint32_t layer, bool keyboard, wl_output* output = nullptr);
  wl_output* named_output(const std::string& name);
  wl_buffer* make_buffer(int width, int height, const device::Image* picture);
  uint32_t now();

  int m_width, m_height, m_scale;
  wl_display* m_display { nullptr };
  wl_compositor* m_compositor { nullptr };
  wl_shm* m_shm { nullptr };
  wl_seat* m_seat { nullptr };
  zwlr_layer_shell_v1* m_layer_shell { nullptr };
  zwlr_virtual_pointer_manager_v1* m_pointer_manager { nullptr };
  zwp_virtual_keyboard_manager_v1* m_keyboard_manager { nullptr };
  zwlr_input_inhibit_manager_v1* m_inhibit_manager { nullptr };
  zwlr_input_inhibitor_v1* m_inhibitor { nullptr };
  zwlr_virtual_pointer_v1* m_pointer { nullptr };
  zwp_virtual_keyboard_v1* m_keyboard { nullptr };
  xkb_keymap* m_keymap { nullptr };
  int m_x { 0 };
  int m_y { 0 };
  bool m_configured { false };
  zwlr_layer_surface_v1* m_awaiting { nullptr };
  std::vector<wl_surface*> m_surfaces;
  std::vector<zwlr_layer_surface_v1*> m_layers;
  std::vector<wl_buffer*> m_buffers;
  std::vector<std::pair<std::string, wl_output*>> m_outputs; // with their names
};

}
