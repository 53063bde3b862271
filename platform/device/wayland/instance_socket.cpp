/*
 * Finds out whether another instance already listens at the session's socket path, and either
 * becomes the listener or stays a client of it. The constructor decides this once, and m_fd
 * records it: a descriptor means first instance, -1 means not. The listener answers one connection
 * for each call of serve, while the ask methods open a new connection for each request. Both sides
 * share the same line reader and writer, and names travel as hex so that spaces or line breaks in
 * them cannot split a request.
 */
#include "platform/device/wayland/instance_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace device::wayland {
namespace {

constexpr int ANSWER_TIMEOUT_MS = 2000;

// A name as hex UTF-16 units; "*" for none (matches any).
std::string encode(const std::u16string* text)
{
  if (!text)
    return "*";
  // The "=" keeps an empty name, sent as "=", apart from no name, sent as "*". "Ab" becomes
  // "=00410062".
  std::string hex = "=";
  char unit[5];
  for (char16_t c : *text) {
    std::snprintf(unit, sizeof unit, "%04x", unsigned(c));
    hex += unit;
  }
  return hex;
}

std::optional<std::u16string> decode(const std::string& hex)
{
  if (hex == "*" || hex.empty() || hex[0] != '=')
    return std::nullopt;
  std::u16string text;
  // Four digits make one unit; a shorter remainder at the end is ignored.
  for (size_t i = 1; i + 4 <= hex.size(); i += 4)
    text += char16_t(std::strtoul(hex.substr(i, 4).c_str(), nullptr, 16));
  return text;
}

bool address_of(const std::string& path, sockaddr_un& address)
{
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must be shorter than sun_path, so that a zero from the memset still ends it.
  if (path.empty() || path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

int connect_to(const std::string& path)
{
  sockaddr_un address;
  if (!address_of(path, address))
    return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A line from the socket, waiting at most the answer's time.
std::optional<std::string> read_line(int fd)
{
  std::string line;
  char c = 0;
  // The cap stops a peer that sends no line break from growing the string without end. A timeout,
  // a closed connection or a line too long gives none.
  while (line.size() < 4096) {
    pollfd wait { fd, POLLIN, 0 };
    if (poll(&wait, 1, ANSWER_TIMEOUT_MS) <= 0 || read(fd, &c, 1) != 1)
      return std::nullopt;
    if (c == '\n')
      return line;
    line += c;
  }
  return std::nullopt;
}

void write_all(int fd, const std::string& text)
{
  size_t done = 0;
  while (done < text.size()) {
    // A peer that has already hung up would otherwise raise SIGPIPE and end the process; here the
    // send just fails and the rest is dropped.
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    done += size_t(n);
  }
}

}

std::string instance_socket_path(const std::string& display_name)
{
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The steps below reduce an absolute path such as /run/user/1000/wayland-1 to wayland-1, so both
  // spellings lead to the same socket.
  std::string name = display_name.empty() ? (std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0") : display_name;
  if (!runtime || !*runtime)
    return "";
  // An absolute socket path names the display by its last part.
  if (size_t slash = name.rfind('/'); slash != std::string::npos)
    name = name.substr(slash + 1);
  return std::string(runtime) + "/vitrelo-" + name + ".socket";
}

InstanceSocket::InstanceSocket(std::string path)
    : m_path(std::move(path))
{
  sockaddr_un address;
  if (!address_of(m_path, address))
    return;
  // The probe has to come before the unlink, which would otherwise take the path away from a
  // running instance. The listener sees this as a connection that closes without a line.
  if (int other = connect_to(m_path); other >= 0) {
    close(other); // the first instance answers there
    return;
  }
  // bind fails when the path exists, even if nobody listens on it any more.
  unlink(m_path.c_str()); // left by an instance that ended without removing it
  m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_fd >= 0 && (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_fd, 4) != 0)) {
    close(m_fd);
    m_fd = -1;
  }
}

InstanceSocket::~InstanceSocket()
{
  // Without a listening socket of its own this instance must leave the path alone, since it may
  // belong to the first one.
  if (m_fd < 0)
    return;
  close(m_fd);
  unlink(m_path.c_str());
}

void InstanceSocket::serve(const InstanceRequests& requests)
{
  // The listening socket is non-blocking, so this returns at once when no client waits. The
  // accepted one blocks, and read_line bounds its waits with poll.
  int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0)
    return;
  std::optional<std::string> line = read_line(client);
  std::string answer = "none\n";
  if (line && line->rfind("find ", 0) == 0) {
    // 5 is the length of "find ". In "find =0041 *" the space is at 10, so the class is "=0041"
    // and the title "*", which matches any.
    size_t space = line->find(' ', 5);
    std::optional<std::u16string> class_name = decode(line->substr(5, space == std::string::npos ? std::string::npos : space - 5));
    std::optional<std::u16string> title = space == std::string::npos ? std::nullopt : decode(line->substr(space + 1));
    if (std::optional<uintptr_t> id = requests.find(class_name ? &*class_name : nullptr, title ? &*title : nullptr))
      answer = "id " + std::to_string(*id) + "\n";
  } else if (line && line->rfind("activate ", 0) == 0) {
    answer = requests.activate(uintptr_t(std::strtoull(line->c_str() + 9, nullptr, 10))) ? "ok\n" : "none\n";
  }
  write_all(client, answer);
  close(client);
}

std::optional<std::string> InstanceSocket::ask(const std::string& request) const
{
  int fd = connect_to(m_path);
  if (fd < 0)
    return std::nullopt;
  write_all(fd, request + "\n");
  std::optional<std::string> answer = read_line(fd);
  close(fd);
  return answer;
}

std::optional<uintptr_t> InstanceSocket::ask_find(const std::u16string* class_name, const std::u16string* title) const
{
  // Asking here would connect to its own socket and wait for an answer that this same thread has
  // to give.
  if (m_fd >= 0)
    return std::nullopt; // this is the first instance
  std::optional<std::string> answer = ask("find " + encode(class_name) + " " + encode(title));
  // "none" and a missing answer both end here.
  if (!answer || answer->rfind("id ", 0) != 0)
    return std::nullopt;
  return uintptr_t(std::strtoull(answer->c_str() + 3, nullptr, 10));
}

bool InstanceSocket::ask_activate(uintptr_t id) const
{
  std::optional<std::string> answer = m_fd >= 0 ? std::nullopt : ask("activate " + std::to_string(id));
  return answer && *answer == "ok";
}

}
