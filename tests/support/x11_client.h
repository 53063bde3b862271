// A test's own client of an X server: reads what windows show, injects
// input through XTest, finds windows by class. Header-only: only the tests
// that link libxcb include it.
#pragma once

#include "platform/device/image_file.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testenv {

// Owns one connection to the server. The queries block until their reply comes and free it here,
// while fake and key leave their last request in the output buffer, so a caller follows them with
// sync or another query.
struct XClient {
  xcb_connection_t* c;
  // Points into the setup data of the connection, so it is valid only until the disconnect. It
  // must stay declared after c, which its initializer uses.
  xcb_screen_t* screen;

  explicit XClient(const std::string& display)
      : c(xcb_connect(display.c_str(), nullptr))
      , screen(xcb_setup_roots_iterator(xcb_get_setup(c)).data)
  {
  }
  ~XClient() { xcb_disconnect(c); }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // The reply itself is not used: waiting for it flushes the buffer and shows that the server has
  // handled the earlier requests of this connection.
  void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

  // Pixels of a drawable as 0xRRGGBB (depth 24) or 565 (depth 16).
  std::vector<uint32_t> read(xcb_drawable_t drawable, int x, int y, int width, int height)
  {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), ~0u), nullptr);
    std::vector<uint32_t> pixels;
    if (!reply)
      return pixels;
    const uint8_t* data = xcb_get_image_data(reply);
    bool wide = reply->depth != 16;
    // Rows of 16-bit pixels are padded to a multiple of 4 bytes: a width of 3 needs 6 bytes and
    // takes 8.
    int stride = wide ? width * 4 : (width * 2 + 3) & ~3;
    pixels.reserve(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        uint32_t v = 0;
        std::memcpy(&v, data + row * stride + column * (wide ? 4 : 2), wide ? 4 : 2);
        // Depth 24 pixels arrive in 32 bits whose top byte holds no colour, so it is masked off.
        pixels.push_back(wide ? v & 0xffffff : v);
      }
    std::free(reply);
    return pixels;
  }
  std::vector<uint32_t> read(xcb_drawable_t drawable, int width, int height) { return read(drawable, 0, 0, width, height); }

  // What the screen shows in this rectangle, as an RGB image (565 widened
  // as the device's screenshots widen it).
  device::Image read_rgb(int x, int y, int width, int height)
  {
    // When the read fails the image keeps its width and height, but rgb stays empty.
    std::vector<uint32_t> pixels = read(screen->root, x, y, width, height);
    device::Image image { width, height, {} };
    bool wide = screen->root_depth != 16;
    for (uint32_t v : pixels) {
      if (!wide) {
        uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The 565 value 0xF800 has r = 31, which widens to 255 and gives 0xFF0000.
        v = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
      }
      image.rgb.push_back(uint8_t(v >> 16));
      image.rgb.push_back(uint8_t(v >> 8));
      image.rgb.push_back(uint8_t(v));
    }
    return image;
  }

  // For a motion, detail 0 makes x and y absolute positions on the root window. For keys and
  // buttons, detail is the keycode or button number and the position plays no part.
  void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0)
  {
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? screen->root : XCB_NONE, int16_t(x), int16_t(y), 0);
  }
  void key(uint32_t keysym, bool down)
  {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    // A keysym may sit on several keycodes; taking the first for both press and release keeps the
    // pair matched.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes ? codes[0] : 0);
    std::free(codes);
    xcb_key_symbols_free(symbols);
  }
  void tap_key(uint32_t keysym)
  {
    key(keysym, true);
    key(keysym, false);
    sync();
  }

  // Viewable means that the window and its ancestors are all mapped, so a mapped window inside an
  // unmapped frame does not count. A window that is already gone yields no reply and gives false.
  bool viewable(xcb_window_t window)
  {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
  }

  // Reads at most 4096 bytes, because the length 1024 counts 32-bit units. Zero bytes inside the
  // value are kept, which find_viewable relies on; a missing property gives an empty string.
  std::string property(xcb_window_t window, xcb_atom_t name)
  {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string value;
    if (reply)
      value.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
  }

  // The 0 for only_if_exists makes the server create an unknown atom, so XCB_ATOM_NONE comes back
  // only when the request fails.
  xcb_atom_t atom(const char* name)
  {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
  }

  std::vector<xcb_window_t> children(xcb_window_t window)
  {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    std::vector<xcb_window_t> result;
    if (reply) {
      xcb_window_t* list = xcb_query_tree_children(reply);
      result.assign(list, list + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return result;
  }

  // The first viewable window (a window manager's frames looked into) whose
  // WM_CLASS instance is `instance`.
  std::optional<xcb_window_t> find_viewable(const std::string& instance)
  {
    for (xcb_window_t top : children(screen->root)) {
      // A window manager puts the program's window inside a frame, so the top-level window is
      // tried first and then its direct children, one level deep.
      std::vector<xcb_window_t> candidates { top };
      for (xcb_window_t inner : children(top))
        candidates.push_back(inner);
      for (xcb_window_t window : candidates) {
        std::string klass = property(window, XCB_ATOM_WM_CLASS);
        // WM_CLASS holds the instance and the class, each ended by a zero byte; only the part
        // before the first zero is compared.
        if (klass.substr(0, klass.find('\0')) == instance && viewable(window))
          return window;
      }
    }
    return std::nullopt;
  }

  // Looks again every 10 ms until the time is up. With a timeout of 0 it returns without looking
  // at all.
  std::optional<xcb_window_t> wait_for_window(const std::string& instance, int timeout_ms = 10000)
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      if (auto window = find_viewable(instance))
        return window;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  // Where a window's top-left pixel is on the screen.
  std::pair<int, int> origin(xcb_window_t window)
  {
    // Translating the window's own (0, 0) to the root accounts for the frames in between, whereas
    // its geometry is relative to the parent only.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
    std::pair<int, int> result { reply ? reply->dst_x : 0, reply ? reply->dst_y : 0 };
    std::free(reply);
    return result;
  }

  // Asks the window to close, as a window manager does for its close button.
  void close(xcb_window_t window)
  {
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an event mask of 0 the message goes to the client that created the window, and that
    // program decides whether to close.
    xcb_send_event(c, 0, window, 0, reinterpret_cast<const char*>(&message));
    sync();
  }

  bool window_manager_running()
  {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(c, 0, screen->root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    // The property holds one window id, 32 bits, hence 4 bytes; when it is absent the length is 0.
    bool running = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return running;
  }
};

}
