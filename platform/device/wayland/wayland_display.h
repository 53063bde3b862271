// The device on a Wayland compositor. Two uses, as on X11: the handheld in a
// window (a fixed-size xdg_toplevel shows the device's screen, enlarged by a
// whole factor), and the desktop itself (the device's screen is an output
// frozen at launch, at its real resolution, and while the program shows a
// window an overlay surface of ours covers that output with the device's
// screen). Frames go out in shared-memory buffers reused in turn, each with
// exactly the rectangles written since the last, at most one per frame
// callback; stylus motion arriving meanwhile collapses into the latest.
#pragma once

#include "platform/device/display.h"
#include "platform/device/wayland/instance_socket.h"
#include "platform/device/wayland/shm_buffer.h"
#include "platform/device/x11/connection.h"
#include "platform/device/x11/input_batch.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct wl_pointer;
struct wl_keyboard;
struct wl_touch;
struct wl_surface;
struct wl_callback;
struct wl_cursor_theme;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_activation_v1;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwlr_screencopy_manager_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace device::wayland {

using x11::OpenError;

// A desktop that cannot be frozen: no way to copy the output, or the copy refused.
constexpr int EXIT_NO_SNAPSHOT = 7;

enum class Mode { DeviceWindow, Desktop };

struct WaylandOptions {
  Mode mode { Mode::DeviceWindow };
  std::string display_name;    // empty: $WAYLAND_DISPLAY
  int width { 240 };           // the device window's screen; the desktop takes the output's
  int height { 320 };
  ScreenFormat format { ScreenFormat::Rgb565 };
  int scale { 1 };             // 1 to 8, the device window only
  std::string title { "Vitrelo device" };
};

struct PresentStats {
  uint64_t presents { 0 };
  uint64_t frames { 0 };         // commits to the compositor
  uint64_t bytes_written { 0 };  // of the device's screen, in the rectangles presented
  uint64_t bytes_attached { 0 }; // of the buffers, in the damage committed
  uint64_t bytes_copied { 0 };   // into the buffers
};

struct OutputInfo {
  wl_output* output { nullptr };
  uint32_t name { 0 };
  int width { 0 };   // the current mode, in the buffer's orientation
  int height { 0 };
  int scale { 1 };
  int transform { 0 };
};

// Whether a Wayland compositor answers at this socket (empty: $WAYLAND_DISPLAY).
bool compositor_answers(const std::string& display_name);

class WaylandDisplay final : public Display {
public:
  static std::unique_ptr<WaylandDisplay> open(const WaylandOptions& options, OpenError& error);
  ~WaylandDisplay() override;

  Framebuffer& framebuffer() override { return m_framebuffer; }
  void present(std::span<const ScreenRect> written) override;
  Milliseconds now_ms() const override;
  WaitResult wait_for_input(std::optional<Milliseconds> deadline_ms, InputSink& sink) override;
  std::string exhausted_message() const override;
  void window_changed(const TopLevelWindow& window) override;
  void window_destroyed(uintptr_t id) override;
  // The first instance of the program in this session, through its socket.
  std::optional<uintptr_t> find_foreign_window(const std::u16string* class_name, const std::u16string* title) override;
  bool activate_foreign_window(uintptr_t window) override;

  void set_button_handler(std::function<void(int button)> handler) { m_button_handler = std::move(handler); }
  Mode mode() const { return m_options.mode; }
  const PresentStats& stats() const { return m_stats; }
  bool display_lost() const { return m_lost; }
  // Whether the output is covered by our surface and its first frame is shown.
  bool surface_shown() const { return m_first_frame_done; }
  // The shared-memory buffers made so far (they are reused in turn).
  size_t buffer_count() const { return m_buffers.size(); }
  wl_display* connection() const { return m_display; }

  // The listeners' entry points (called from the C callbacks).
  void global_added(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void global_removed(uint32_t name);
  void seat_capabilities(uint32_t capabilities);
  void pointer_enter(uint32_t serial, wl_surface* surface, double x, double y);
  void pointer_left();
  void pointer_motion(double x, double y);
  void pointer_button(uint32_t serial, uint32_t button, bool pressed);
  void touch(InputKind kind, int32_t id, double x, double y);
  void keymap_received(int fd, uint32_t size);
  void key_received(uint32_t key, bool pressed);
  void modifiers_received(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
  void keyboard_entered(wl_surface* surface);
  void keyboard_left(wl_surface* surface);
  void surface_configured(uint32_t serial, int width, int height);
  void surface_closed();
  void frame_done();
  void wm_ping(uint32_t serial);
  void activation_token(const char* token);

  OutputInfo* output_of(wl_output* output);

private:
  WaylandDisplay(const WaylandOptions& options, wl_display* display);
  bool bind_globals(OpenError& error);
  bool take_snapshot(OpenError& error);
  // The output under the pointer, else the first.
  OutputInfo output_under_pointer();
  bool take_portal_snapshot(OpenError& error);
  void create_screen_memory(int width, int height);
  void create_surface();
  void destroy_surface();
  void commit_frame();
  void add_damage(ScreenRect rect);
  ShmBuffer* free_buffer();
  bool dispatch(int timeout_ms);
  void stylus(InputKind kind, int x, int y);
  void set_cursor_hidden(bool hidden);
  void switch_off();
  bool ours(wl_surface* surface) const { return surface && surface == m_surface; }
  void serve_instance_requests();
  std::optional<uintptr_t> own_window(const std::u16string* class_name, const std::u16string* title) const;
  bool come_forward(uintptr_t id);

  WaylandOptions m_options;
  wl_display* m_display { nullptr };
  wl_registry* m_registry { nullptr };
  wl_compositor* m_compositor { nullptr };
  wl_shm* m_shm { nullptr };
  wl_seat* m_seat { nullptr };
  uint32_t m_seat_name { 0 };
  std::vector<OutputInfo> m_outputs;
  xdg_wm_base* m_wm_base { nullptr };
  xdg_activation_v1* m_activation { nullptr };
  zwlr_layer_shell_v1* m_layer_shell { nullptr };
  zwlr_screencopy_manager_v1* m_screencopy { nullptr };
  uint32_t m_compositor_version { 0 };

  wl_pointer* m_pointer { nullptr };
  wl_keyboard* m_keyboard { nullptr };
  wl_touch* m_touch { nullptr };
  xkb_context* m_xkb { nullptr };
  xkb_keymap* m_keymap { nullptr };
  xkb_state* m_key_state { nullptr };
  wl_cursor_theme* m_cursor_theme { nullptr };
  wl_surface* m_cursor_surface { nullptr };
  int m_cursor_hot_x { 0 };
  int m_cursor_hot_y { 0 };
  uint32_t m_enter_serial { 0 };
  bool m_pointer_inside { false };
  wl_surface* m_pointer_surface { nullptr }; // any of ours the pointer is over
  double m_pointer_x { 0 };
  double m_pointer_y { 0 };
  std::optional<int32_t> m_touch_id;

  // The surface showing the device's screen, and how it is shown.
  OutputInfo m_target;
  int m_buffer_scale { 1 };
  wl_surface* m_surface { nullptr };
  xdg_surface* m_xdg_surface { nullptr };
  xdg_toplevel* m_toplevel { nullptr };
  zwlr_layer_surface_v1* m_layer_surface { nullptr };
  wl_callback* m_frame_callback { nullptr };
  bool m_configured { false };
  bool m_first_frame_done { false };
  std::vector<std::unique_ptr<ShmBuffer>> m_buffers;
  std::vector<ScreenRect> m_damage; // written since the last commit
  std::set<uintptr_t> m_shown_windows;
  std::map<uintptr_t, TopLevelWindow> m_windows; // the visible ones, for a later instance
  std::unique_ptr<InstanceSocket> m_instance;

  std::vector<uint8_t> m_screen_memory;
  Framebuffer m_framebuffer;
  std::function<void(int)> m_button_handler;
  std::vector<int> m_buttons;
  x11::InputBatch m_batch;
  std::optional<Milliseconds> m_held_since; // motion waiting for a frame callback
  PresentStats m_stats;
  bool m_stylus_down { false };
  bool m_lost { false };
  bool m_closed { false };
  bool m_off { false };
  std::chrono::steady_clock::time_point m_start;
};

}
