// An X server of the test's own (Xvfb on a free display number) and other
// X programs run on it, each ended with its process when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testenv {

class ChildProcess {
public:
  // Runs `argv` with DISPLAY set to `display` (unchanged when empty), the
  // further variables ("NAME=value") set, and standard error written to
  // `error_file` (discarded when empty).
  ChildProcess(const std::vector<std::string>& argv, const std::string& display, const std::vector<std::string>& environment = {},
      const std::string& error_file = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return m_pid; }
  // Waits for the process to end (at most `timeout_ms`); its exit code, or
  // -1 when it did not end, 128 + signal when a signal ended it.
  int wait(int timeout_ms);
  bool running();
  void kill_now();

private:
  pid_t m_pid { -1 };
  int m_status { -1 };
};

class Xvfb {
public:
  // `screen` as Xvfb takes it ("640x480x24"); further arguments after it.
  explicit Xvfb(const std::string& screen = "640x480x24", const std::vector<std::string>& extra = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool running() const { return !m_display.empty(); }
  const std::string& display() const { return m_display; }
  pid_t pid() const { return m_pid; }
  void kill_now();

  // Whether Xvfb is installed at all.
  static bool installed();

private:
  pid_t m_pid { -1 };
  int m_number { -1 };
  std::string m_display;
};

// A display number nothing listens on.
std::string unusedDisplay();

}
