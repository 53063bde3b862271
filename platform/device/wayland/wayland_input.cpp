// The seat of the Wayland display: the pointer's left button and a touch
// screen's first finger are the stylus, the keyboard goes through
// xkbcommon's keymap to the device's keys. The pointer and keyboard are
// bound as the seat says it has them, which changes as devices come and go.
#include "platform/device/wayland/wayland_display.h"

#include "platform/device/x11/keys.h"

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace device::wayland {
namespace {

WaylandDisplay* self(void* data) { return static_cast<WaylandDisplay*>(data); }

// The entries stand in protocol order. Positions come in surface units as fixed-point numbers with
// 8 fractional bits, so a raw 2688 is 10.5. Wheel and axis events are dropped.
const wl_pointer_listener POINTER_LISTENER {
  [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    self(data)->pointer_enter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
  },
  [](void* data, wl_pointer*, uint32_t, wl_surface*) { self(data)->pointer_left(); },
  [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) { self(data)->pointer_motion(wl_fixed_to_double(x), wl_fixed_to_double(y)); },
  [](void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
    self(data)->pointer_button(serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
  },
  [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
  [](void*, wl_pointer*) {},
  [](void*, wl_pointer*, uint32_t) {},
  [](void*, wl_pointer*, uint32_t, uint32_t) {},
  [](void*, wl_pointer*, uint32_t, int32_t) {},
  [](void*, wl_pointer*, uint32_t, int32_t) {},
};

// The keymap's descriptor belongs to the receiver and is closed here whatever the format, so
// keymap_received() must not close it. Key repeat settings are ignored.
const wl_keyboard_listener KEYBOARD_LISTENER {
  [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
      self(data)->keymap_received(fd, size);
    close(fd);
  },
  [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) { self(data)->keyboard_entered(surface); },
  [](void* data, wl_keyboard*, uint32_t, wl_surface* surface) { self(data)->keyboard_left(surface); },
  [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    self(data)->key_received(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
  },
  [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    self(data)->modifiers_received(depressed, latched, locked, group);
  },
  [](void*, wl_keyboard*, int32_t, int32_t) {},
};

// Lifting a finger carries no position, so zeros are passed and touch() uses the last point
// instead. A cancelled touch passes -1, which stands for whichever finger is the stylus.
const wl_touch_listener TOUCH_LISTENER {
  [](void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    self(data)->touch(InputKind::StylusDown, id, wl_fixed_to_double(x), wl_fixed_to_double(y));
  },
  [](void* data, wl_touch*, uint32_t, uint32_t, int32_t id) { self(data)->touch(InputKind::StylusUp, id, 0, 0); },
  [](void* data, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    self(data)->touch(InputKind::StylusMove, id, wl_fixed_to_double(x), wl_fixed_to_double(y));
  },
  [](void*, wl_touch*) {},
  [](void* data, wl_touch*) { self(data)->touch(InputKind::StylusUp, -1, 0, 0); },
  [](void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {},
  [](void*, wl_touch*, int32_t, wl_fixed_t) {},
};

}

// Each event carries the full set of capabilities. Comparing it with what is already bound means
// that a repeated event binds nothing twice.
void WaylandDisplay::seat_capabilities(uint32_t capabilities)
{
  bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER, keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
  if (pointer && !m_pointer) {
    m_pointer = wl_seat_get_pointer(m_seat);
    wl_pointer_add_listener(m_pointer, &POINTER_LISTENER, this);
  } else if (!pointer && m_pointer) {
    wl_pointer_destroy(m_pointer);
    m_pointer = nullptr;
    // A destroyed pointer sends no leave event, so what it was over is forgotten here.
    m_pointer_inside = false;
    m_pointer_surface = nullptr;
  }
  if (keyboard && !m_keyboard) {
    m_keyboard = wl_seat_get_keyboard(m_seat);
    wl_keyboard_add_listener(m_keyboard, &KEYBOARD_LISTENER, this);
  } else if (!keyboard && m_keyboard) {
    wl_keyboard_destroy(m_keyboard);
    m_keyboard = nullptr;
  }
  if (touch && !m_touch) {
    m_touch = wl_seat_get_touch(m_seat);
    wl_touch_add_listener(m_touch, &TOUCH_LISTENER, this);
  } else if (!touch && m_touch) {
    wl_touch_destroy(m_touch);
    m_touch = nullptr;
  }
}

void WaylandDisplay::pointer_enter(uint32_t serial, wl_surface* surface, double x, double y)
{
  // Setting the cursor needs the serial of the latest enter event.
  m_enter_serial = serial;
  m_pointer_surface = surface;
  m_pointer_inside = ours(surface);
  m_pointer_x = x;
  m_pointer_y = y;
  // The cursor's image is undefined after an enter until the client sets one.
  if (m_pointer_inside)
    set_cursor_hidden(m_stylus_down);
}

void WaylandDisplay::pointer_left()
{
  m_pointer_inside = false;
  m_pointer_surface = nullptr;
}

void WaylandDisplay::pointer_motion(double x, double y)
{
  // Kept even with the stylus up, because a button event carries no position and pointer_button()
  // takes it from here.
  m_pointer_x = x;
  m_pointer_y = y;
  if (m_stylus_down)
    stylus(InputKind::StylusMove, int(x * m_buffer_scale), int(y * m_buffer_scale));
}

void WaylandDisplay::pointer_button(uint32_t, uint32_t button, bool pressed)
{
  if (button != BTN_LEFT || !m_pointer_inside)
    return;
  stylus(pressed ? InputKind::StylusDown : InputKind::StylusUp, int(m_pointer_x * m_buffer_scale), int(m_pointer_y * m_buffer_scale));
}

void WaylandDisplay::touch(InputKind kind, int32_t id, double x, double y)
{
  // The first finger becomes the stylus unless the mouse button already holds it down. Other
  // fingers fail the test below until this one is lifted.
  if (kind == InputKind::StylusDown && !m_touch_id && !m_stylus_down)
    m_touch_id = id;
  if (!m_touch_id || (id != *m_touch_id && id != -1))
    return;
  if (kind == InputKind::StylusUp) {
    m_touch_id.reset();
    // Uses the position stored by the last down or move, which touch shares with the pointer.
    stylus(kind, int(m_pointer_x * m_buffer_scale), int(m_pointer_y * m_buffer_scale));
    return;
  }
  m_pointer_x = x;
  m_pointer_y = y;
  stylus(kind, int(x * m_buffer_scale), int(y * m_buffer_scale));
}

// Keeps downs and ups strictly alternating, with moves in between, whichever of mouse and touch
// they come from. Callers pass buffer pixels; the batch gets device pixels.
void WaylandDisplay::stylus(InputKind kind, int x, int y)
{
  if ((kind == InputKind::StylusMove || kind == InputKind::StylusUp) && !m_stylus_down)
    return;
  if (kind == InputKind::StylusDown && m_stylus_down)
    return;
  int scale = m_options.mode == Mode::DeviceWindow ? m_options.scale : 1;
  // A drag may leave the surface. At scale 2 on a 240-pixel-wide screen, x = 101 gives 50, while
  // 500 gives 250 and is held at 239.
  x = std::clamp(x / scale, 0, m_framebuffer.width - 1);
  y = std::clamp(y / scale, 0, m_framebuffer.height - 1);
  m_stylus_down = kind != InputKind::StylusUp;
  // Moves are left out, as the cursor changes just when the stylus goes down or comes up.
  if (kind != InputKind::StylusMove && m_options.mode == Mode::Desktop)
    set_cursor_hidden(m_stylus_down);
  m_batch.add({ kind, x, y, 0 });
}

// Over the desktop the pointer is hidden while the stylus is down, as the
// handheld shows none; otherwise the theme's arrow.
void WaylandDisplay::set_cursor_hidden(bool hidden)
{
  // With touch alone there may be no pointer, and the cursor is ours to set just while the pointer
  // is over our surface.
  if (!m_pointer || !m_pointer_inside)
    return;
  // Themes differ in what they call the arrow, so a second name is tried.
  wl_cursor* cursor = m_cursor_theme ? wl_cursor_theme_get_cursor(m_cursor_theme, "left_ptr") : nullptr;
  if (!cursor && m_cursor_theme)
    cursor = wl_cursor_theme_get_cursor(m_cursor_theme, "default");
  if (hidden || !cursor || cursor->image_count == 0) {
    // A null surface hides the cursor. A theme without an arrow ends here too.
    wl_pointer_set_cursor(m_pointer, m_enter_serial, nullptr, 0, 0);
    return;
  }
  wl_cursor_image* image = cursor->images[0];
  // The buffer belongs to the cursor theme and must not be destroyed here.
  wl_surface_attach(m_cursor_surface, wl_cursor_image_get_buffer(image), 0, 0);
  wl_surface_damage(m_cursor_surface, 0, 0, int32_t(image->width), int32_t(image->height));
  wl_surface_commit(m_cursor_surface);
  wl_pointer_set_cursor(m_pointer, m_enter_serial, m_cursor_surface, int32_t(image->hotspot_x), int32_t(image->hotspot_y));
}

void WaylandDisplay::keymap_received(int fd, uint32_t size)
{
  // Private, because newer versions of the protocol do not allow the keymap to be mapped shared.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED)
    return;
  // The size includes the text's closing zero; strnlen() leaves it out and does not read past the
  // mapping if it is absent.
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(m_xkb, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (!keymap)
    return;
  // The old keymap is let go once the new one has compiled, so a keymap that fails to compile
  // leaves the keyboard working as before.
  if (m_key_state)
    xkb_state_unref(m_key_state);
  if (m_keymap)
    xkb_keymap_unref(m_keymap);
  m_keymap = keymap;
  m_key_state = xkb_state_new(keymap);
}

void WaylandDisplay::modifiers_received(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
  // The compositor sends the complete modifier state, which replaces the old one; that is why
  // key_received() does not feed presses into the xkb state. The group goes in as the locked
  // layout.
  if (m_key_state)
    xkb_state_update_mask(m_key_state, depressed, latched, locked, 0, 0, group);
}

void WaylandDisplay::key_received(uint32_t key, bool pressed)
{
  // Without a keymap a key code has no meaning, so the key is dropped.
  if (!m_key_state)
    return;
  // The two numberings lie 8 apart: evdev's 30, the A key, is 38 in XKB.
  xkb_keycode_t code = key + 8; // evdev to XKB
  const xkb_keysym_t* syms = nullptr;
  xkb_layout_index_t layout = xkb_state_key_get_layout(m_key_state, code);
  // The symbol at level 0 of the layout in use, whatever modifiers are held, while `typed` takes
  // them into account: Shift with A gives `a` here and `A` there.
  uint32_t base = xkb_keymap_key_get_syms_by_level(m_keymap, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms) > 0 ? syms[0] : 0;
  uint32_t typed = xkb_state_key_get_one_sym(m_key_state, code);
  // The call returns -1 for a modifier the keymap does not know, hence the comparison.
  bool control = xkb_state_mod_name_is_active(m_key_state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
  x11::KeyMeaning meaning = x11::key_meaning(base, typed, control);
  if (meaning.hardware_button) {
    // With a handler the press waits in m_buttons until wait_for_input() calls it, outside the
    // listeners; without one it becomes an event in the batch. The release is dropped.
    if (pressed && m_button_handler)
      m_buttons.push_back(meaning.hardware_button);
    else if (pressed)
      m_batch.add({ InputKind::HardwareButton, 0, 0, uint32_t(meaning.hardware_button) });
    return;
  }
  // Queued ahead of the characters, so the program sees the key go down before what it types. A
  // key without a virtual key can still type.
  if (meaning.virtual_key)
    m_batch.add({ pressed ? InputKind::KeyDown : InputKind::KeyUp, 0, 0, meaning.virtual_key });
  // Characters come with the press, one event for each UTF-16 unit, so one outside the basic plane
  // makes two.
  if (pressed)
    for (char16_t unit : meaning.characters)
      m_batch.add({ InputKind::Character, 0, 0, unit });
}

void WaylandDisplay::keyboard_entered(wl_surface*) {}

// Over the desktop, the keyboard leaving our surface for one that is not
// ours is the loss of activation (as another window taking the focus).
void WaylandDisplay::keyboard_left(wl_surface* surface)
{
  // In DeviceWindow mode the program is not told, and its activation stays as it was.
  if (m_options.mode == Mode::Desktop && ours(surface))
    m_batch.add({ InputKind::FocusLost, 0, 0, 0 });
}

}
