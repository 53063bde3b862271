/*
 * Asks the desktop portal for a screenshot over D-Bus and waits for the signal that names the
 * picture file. The call's reply only says that the request was taken; the result comes later as a
 * Response signal on a request object. That object's path is worked out beforehand from the
 * connection's bus name and a chosen token, so the signal can be subscribed to before the call is
 * sent. The returned value carries either a path or an error text, and the connection lasts for
 * this one exchange.
 */
#include "platform/device/wayland/portal_screenshot.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace device::wayland {
namespace {

constexpr const char* PORTAL = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";

// A private connection must be closed before its last reference is dropped; unref alone is not
// enough.
struct ConnectionCloser {
  void operator()(DBusConnection* c) const
  {
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }
};
struct MessageUnref {
  void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Appends one string-to-variant entry. `value` points at the value itself, so a string is passed
// as the address of its char pointer. Containers are closed innermost first, as libdbus requires.
void add_option(DBusMessageIter& dict, const char* key, int type, const void* value)
{
  DBusMessageIter entry, variant;
  char signature[2] = { char(type), 0 };
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
  dbus_message_iter_append_basic(&variant, type, value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&dict, &entry);
}

// The request's object path the portal will answer on, from our bus name
// and the token we chose.
std::string request_path(DBusConnection* c, const std::string& token)
{
  // A unique name of ":1.42" becomes "1_42", because an object path element may not hold a dot.
  // The path then ends in "/request/1_42/" and the token.
  std::string sender = dbus_bus_get_unique_name(c) + 1; // without the ':'
  for (char& ch : sender)
    if (ch == '.')
      ch = '_';
  return std::string(PORTAL_PATH) + "/request/" + sender + "/" + token;
}

// The "uri" of the Response's results, empty when there is none.
std::string uri_of(DBusMessageIter& results)
{
  for (; dbus_message_iter_get_arg_type(&results) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&results)) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&results, &entry);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &variant);
    // A "uri" of another type is passed over, since reading it as a string would be invalid.
    if (std::string(key) == "uri" && dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
      const char* uri = nullptr;
      dbus_message_iter_get_basic(&variant, &uri);
      // The characters belong to the message, so they are copied into the returned string while it
      // still exists.
      return uri;
    }
  }
  return "";
}

std::string path_of_uri(const std::string& uri)
{
  // Only file URIs name something that can be opened as a path; others give an empty one.
  if (uri.rfind("file://", 0) != 0)
    return "";
  std::string path;
  for (size_t i = 7; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += char(std::strtol(uri.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// Returns null with `error` filled in when the call fails. A reply that came says nothing yet
// about the picture.
Message call_screenshot(DBusConnection* c, const std::string& token, std::string& error)
{
  Message call(dbus_message_new_method_call(PORTAL, PORTAL_PATH, "org.freedesktop.portal.Screenshot", "Screenshot"));
  DBusMessageIter args, options;
  dbus_message_iter_init_append(call.get(), &args);
  const char* parent = "";
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
  const char* handle = token.c_str();
  add_option(options, "handle_token", DBUS_TYPE_STRING, &handle);
  // libdbus reads a boolean as 32 bits, so this must be dbus_bool_t and not bool.
  dbus_bool_t interactive = false;
  add_option(options, "interactive", DBUS_TYPE_BOOLEAN, &interactive);
  dbus_message_iter_close_container(&args, &options);
  DBusError fault;
  dbus_error_init(&fault);
  Message reply(dbus_connection_send_with_reply_and_block(c, call.get(), 25000, &fault));
  if (!reply) {
    error = std::string("the desktop portal did not take the screenshot call (") + (fault.message ? fault.message : "no answer") + ")";
    dbus_error_free(&fault);
  }
  return reply;
}

}

PortalShot portal_screenshot(int timeout_ms)
{
  PortalShot shot;
  DBusError fault;
  dbus_error_init(&fault);
  // Private, so closing it at the end does not touch a shared session connection that other code
  // in the process may use.
  Connection c(dbus_bus_get_private(DBUS_BUS_SESSION, &fault));
  if (!c) {
    shot.error = std::string("there is no session bus to reach the desktop portal (") + (fault.message ? fault.message : "") + ")";
    dbus_error_free(&fault);
    return shot;
  }
  // By default libdbus ends the whole process when a bus connection is lost.
  dbus_connection_set_exit_on_disconnect(c.get(), false);
  std::string token = "vitrelo" + std::to_string(getpid());
  std::string path = request_path(c.get(), token);
  std::string match = "type='signal',interface='org.freedesktop.portal.Request',member='Response',path='" + path + "'";
  // Subscribed before the call goes out, as the portal may answer right after it and the signal
  // would be missed.
  dbus_bus_add_match(c.get(), match.c_str(), nullptr);
  if (!call_screenshot(c.get(), token, shot.error))
    return shot;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Waits in steps of at most 100 ms so that the deadline is looked at again; a lost connection
  // ends the loop early.
  while (std::chrono::steady_clock::now() < until && dbus_connection_read_write(c.get(), 100)) {
    // One read can queue several messages. Those that are not our Response, such as the bus's own
    // signals, are dropped.
    while (Message message { dbus_connection_pop_message(c.get()) }) {
      if (!dbus_message_is_signal(message.get(), "org.freedesktop.portal.Request", "Response") || path != dbus_message_get_path(message.get()))
        continue;
      DBusMessageIter args, results;
      dbus_message_iter_init(message.get(), &args);
      // Starts as a refusal, so a Response without a numeric code is not taken for success, which
      // is 0.
      dbus_uint32_t response = 2;
      if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32)
        dbus_message_iter_get_basic(&args, &response);
      dbus_message_iter_next(&args);
      if (response != 0) {
        shot.error = response == 1 ? "the desktop portal's screenshot was cancelled" : "the desktop portal refused the screenshot";
        return shot;
      }
      dbus_message_iter_recurse(&args, &results);
      // No uri, or one that is not a file, leaves the path empty and is reported as an error.
      shot.path = path_of_uri(uri_of(results));
      if (shot.path.empty())
        shot.error = "the desktop portal named no picture file";
      return shot;
    }
  }
  shot.error = "the desktop portal did not answer in time";
  return shot;
}

}
