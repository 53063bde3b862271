// The device on a real X display. Two uses: the handheld in a window (one X
// window shows the device's screen, enlarged by a whole factor), and the
// desktop itself (the device's screen is the X screen, its home screen the
// desktop as it was at launch, each top-level window of the program a real
// X window over it). Both push only the rectangles written since the last
// present, read the mouse as the stylus and the keyboard as the device's
// keys, coalesce pointer motion, and run on real time.
#pragma once

#include "platform/device/display.h"
#include "platform/device/x11/connection.h"
#include "platform/device/x11/image_buffer.h"
#include "platform/device/x11/input_batch.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace device::x11 {

enum class Mode { DeviceWindow, Desktop };

struct X11Options {
  Mode mode { Mode::DeviceWindow };
  std::string display_name;    // empty: $DISPLAY
  int width { 240 };           // the device window's screen; the desktop takes the X screen's
  int height { 320 };
  ScreenFormat format { ScreenFormat::Rgb565 };
  int scale { 1 };             // 1 to 8, the device window only
  Transport transport { Transport::SharedMemory };
  std::string title { "Vitrelo device" };
};

struct PresentStats {
  uint64_t presents { 0 };
  uint64_t bytes_written { 0 }; // of the device's screen, in the rectangles presented
  uint64_t bytes_pushed { 0 };  // put to the server (the scaled image's, or through the socket)
};

class X11Display final : public Display {
public:
  // Null, with the message and exit code in `error`, when the display cannot
  // be used.
  static std::unique_ptr<X11Display> open(const X11Options& options, OpenError& error);
  ~X11Display() override;

  // Waits first for the desktop's first image, and, when the last present
  // is still being taken from shared memory, for the server to have read
  // it: the caller is about to draw.
  Framebuffer& framebuffer() override;
  const Framebuffer& layout() override { return m_framebuffer; }
  void present(std::span<const ScreenRect> written) override;
  Milliseconds now_ms() const override;
  WaitResult wait_for_input(std::optional<Milliseconds> deadline_ms, InputSink& sink) override;
  std::string exhausted_message() const override;
  void window_changed(const TopLevelWindow& window) override;
  void window_destroyed(uintptr_t id) override;

  // The hardware buttons go here instead of to the window system when set
  // (the device tool starts programs from them).
  void set_button_handler(std::function<void(int button)> handler) { m_button_handler = std::move(handler); }

  // Top-level windows of other processes on this display (desktop mode).
  std::optional<uintptr_t> find_foreign_window(const std::u16string* class_name, const std::u16string* title) override;
  bool activate_foreign_window(uintptr_t window) override;

  Mode mode() const { return m_options.mode; }
  Transport transport() const { return m_image->transport(); }
  const PresentStats& stats() const { return m_stats; }
  // The server went away; not when it ended our connection at another
  // client's request (connection_killed), a forced close of the device.
  bool display_lost() const { return m_lost && !m_killed; }
  bool connection_killed() const { return m_killed; }
  // The X window showing the device (device window), or a top-level
  // window's (desktop); 0 when there is none.
  xcb_window_t device_window() const { return m_device_window; }
  xcb_window_t x_window_of(uintptr_t id) const;
  Connection& connection() { return *m_connection; }

private:
  struct MirrorWindow {
    xcb_window_t x_window { 0 };
    ScreenRect rect;
    bool mapped { false };
  };

  X11Display(const X11Options& options, std::unique_ptr<Connection> connection);
  void create_device_window();
  void device_window_resized(int width, int height);
  xcb_window_t create_window(ScreenRect rect, bool override_redirect);
  void place_window(MirrorWindow& mirror, const TopLevelWindow& window);
  void put_area(ScreenRect device_rect);
  void repaint(xcb_window_t window, ScreenRect exposed);
  // Waits for the desktop's first image, sent for when the display opened.
  void settle();
  void read_events();
  void translate(xcb_generic_event_t* event);
  void stylus(InputKind kind, int x, int y);
  void key(xcb_key_press_event_t* event, bool down);
  bool ours(xcb_window_t window) const;
  void focus_moved_away();
  bool focus_fell_back(xcb_window_t focus) const;
  bool window_manager_holds(xcb_window_t focus) const;
  void take_focus_back();
  void switch_off();
  void set_cursor_hidden(bool hidden);
  void await_taken();

  X11Options m_options;
  std::unique_ptr<Connection> m_connection;
  std::unique_ptr<ImageBuffer> m_image;
  std::vector<uint8_t> m_screen_memory; // when the device's screen is not the X image itself
  Framebuffer m_framebuffer;
  bool m_direct { false };               // the framebuffer is the X image
  bool m_settling { false };             // the desktop's first image is still on its way
  std::optional<xcb_get_input_focus_cookie_t> m_taking; // answered once the server has read the last present
  xcb_gcontext_t m_gc { 0 };
  xcb_window_t m_device_window { 0 };
  int m_screen_x { 0 }, m_screen_y { 0 }; // where the device's screen lies in its window
  xcb_cursor_t m_hidden_cursor { 0 };
  xcb_atom_t m_protocols { 0 };
  xcb_atom_t m_delete_window { 0 };
  bool m_window_manager { false };
  struct KeySymbols;
  std::unique_ptr<KeySymbols> m_keys;
  std::map<uintptr_t, MirrorWindow> m_mirrors;
  std::function<void(int)> m_button_handler;
  std::vector<int> m_buttons; // pressed, for the handler
  InputBatch m_batch;
  PresentStats m_stats;
  bool m_stylus_down { false };
  bool m_lost { false };
  bool m_killed { false };
  bool m_closed { false };
  bool m_off { false };
  std::chrono::steady_clock::time_point m_start;
};

}
