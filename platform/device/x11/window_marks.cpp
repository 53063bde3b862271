/*
 * Writes a window's identity into X properties and finds such windows again by walking the
 * server's window tree. The class property doubles as the mark: a window without it is passed
 * over, whatever its title. The search asks the server anew on each call and keeps nothing, so a
 * window that disappears midway just yields no reply and does not match. bring_forward then acts
 * on the X window id that the search returned.
 */
#include "platform/device/x11/window_marks.h"

#include "platform/core/utf.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace device::x11 {
namespace {

struct Atoms {
  xcb_atom_t utf8;
  xcb_atom_t klass;
  xcb_atom_t name;
  xcb_atom_t pid;
  xcb_atom_t handle;
};

Atoms atoms(Connection& connection)
{
  return { connection.atom("UTF8_STRING"), connection.atom("_VITRELO_CLASS"), connection.atom("_NET_WM_NAME"), connection.atom("_NET_WM_PID"),
    connection.atom("_VITRELO_WINDOW") };
}

std::optional<std::string> read_property(Connection& connection, xcb_window_t window, xcb_atom_t property)
{
  // Reads without deleting the property. The length counts 32-bit units, so at most 16384 bytes
  // come back and a longer value is cut there.
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection.get(),
      xcb_get_property(connection.get(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
  std::optional<std::string> value;
  // A type of None means that the window has no such property. A property that exists but is empty
  // gives an empty string instead, which matches tells apart for the class.
  if (reply && reply->type != XCB_ATOM_NONE)
    value.emplace(static_cast<const char*>(xcb_get_property_value(reply.get())), size_t(xcb_get_property_value_length(reply.get())));
  return value;
}

bool same_without_case(const std::u16string& a, const std::u16string& b)
{
  if (a.size() != b.size())
    return false;
  // Folds ASCII letters only; other characters must be equal unit for unit.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i]))
      return false;
  return true;
}

std::vector<xcb_window_t> children(Connection& connection, xcb_window_t window)
{
  XcbReply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), window), nullptr));
  std::vector<xcb_window_t> result;
  if (reply) {
    xcb_window_t* list = xcb_query_tree_children(reply.get());
    // Copied out because the list lies inside the reply, which is gone when this function returns.
    // The server lists children from the bottom of the stack to the top.
    result.assign(list, list + xcb_query_tree_children_length(reply.get()));
  }
  return result;
}

bool matches(Connection& connection, const Atoms& names, xcb_window_t window, const std::u16string* class_name, const std::u16string* title,
    uint32_t own_process)
{
  std::optional<std::string> klass = read_property(connection, window, names.klass);
  if (!klass)
    return false;
  std::optional<std::string> pid = read_property(connection, window, names.pid);
  // The property holds one 32-bit value, delivered in this machine's byte order, so it compares
  // directly with the number in memory. A window without a pid, or with one of another size,
  // counts as foreign.
  if (pid && pid->size() == 4 && std::memcmp(pid->data(), &own_process, 4) == 0)
    return false;
  if (class_name && !same_without_case(platform::utf8_to_utf16(*klass).value_or(u""), *class_name))
    return false;
  // A missing or undecodable title is treated as empty, so it matches only when an empty title is
  // asked for.
  return !title || same_without_case(platform::utf8_to_utf16(read_property(connection, window, names.name).value_or("")).value_or(u""), *title);
}

}

void mark_window(Connection& connection, xcb_window_t window, const std::u16string& class_name, const std::u16string& title, uintptr_t handle,
    uint32_t process_id)
{
  Atoms names = atoms(connection);
  xcb_connection_t* c = connection.get();
  std::string klass = platform::utf16_to_utf8(class_name);
  std::string name = platform::utf16_to_utf8(title);
  // WM_CLASS: instance and class, each ended by a zero byte.
  std::string wm_class = klass + '\0' + klass + '\0';
  // Low word first: 0x100000002 is stored as 2, 1. Widening to 64 bits before the shift keeps it
  // defined where uintptr_t has 32 bits.
  uint32_t handle_words[2] = { uint32_t(uint64_t(handle)), uint32_t(uint64_t(handle) >> 32) };
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wm_class.size()), wm_class.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, names.klass, names.utf8, 8, uint32_t(klass.size()), klass.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, names.name, names.utf8, 8, uint32_t(name.size()), name.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, names.utf8, 8, uint32_t(name.size()), name.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, names.pid, XCB_ATOM_CARDINAL, 32, 1, &process_id);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, names.handle, XCB_ATOM_CARDINAL, 32, 2, handle_words);
}

std::optional<xcb_window_t> find_marked_window(Connection& connection, const std::u16string* class_name, const std::u16string* title, uint32_t own_process)
{
  Atoms names = atoms(connection);
  // A window manager puts each client window inside a frame of its own.
  for (xcb_window_t top : children(connection, connection.root())) {
    // The top-level window itself is tried before its children, since without a window manager
    // there is no frame around it.
    if (matches(connection, names, top, class_name, title, own_process))
      return top;
    for (xcb_window_t inner : children(connection, top))
      if (matches(connection, names, inner, class_name, title, own_process))
        return inner;
  }
  return std::nullopt;
}

void bring_forward(Connection& connection, xcb_window_t window)
{
  xcb_connection_t* c = connection.get();
  if (connection.window_manager_running()) {
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager: the user asked for it
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the substructure masks, because that is where a window manager listens
    // for such requests; the window concerned is named inside the message.
    xcb_send_event(c, 0, connection.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
  } else {
    uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  }
  // Waiting for this reply also flushes the requests above and means that the server has handled
  // them before the caller goes on. A window manager may still act on its message later.
  XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
}

}
