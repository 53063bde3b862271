// A compositor of the test's own: Debian's sway, headless with the pixman
// renderer, outputs of a given mode and scale side by side (HEADLESS-1 on
// the left), no Xwayland, an invisible
// pointer. It refuses to run as root, so it runs as nobody in a private
// runtime folder; the test's clients (root) connect to its socket.
#pragma once

#include "tests/support/xvfb.h"

#include <memory>
#include <string>
#include <vector>

namespace testenv {

class HeadlessSway {
public:
  HeadlessSway(int width, int height, int scale = 1, const std::vector<std::string>& extra_config = {}, int outputs = 1);
  ~HeadlessSway();
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;

  bool running() const { return !m_socket.empty(); }
  static bool installed();
  const std::string& runtime_dir() const { return m_runtime_dir; }
  // The socket's absolute path.
  std::string socket_path() const { return m_runtime_dir + "/" + m_socket; }
  // What a client of this compositor needs in its environment (and no X display).
  std::vector<std::string> client_environment() const;
  // The output (empty: all of them) as `grim` reads it, written to this PNG;
  // false when it failed.
  bool grab(const std::string& png, const std::string& output = "") const;
  void kill_now();

private:
  std::string m_runtime_dir;
  std::string m_socket;
  std::unique_ptr<ChildProcess> m_process;
};

}
